# A cross build (the web page, Windows) runs the generators of the sprite
# sheet, the sound bank and the icon from a native build, so that it carries
# the desktop build's bytes: TAVONI_HOST_TOOLS names that build's tools
# folder, and the script that configures the cross build makes it.
set(TAVONI_HOST_TOOLS "" CACHE PATH "The tools folder of a native build (sheetgen, soundgen, icongen)")
foreach(tool sheetgen soundgen icongen)
  if(NOT EXISTS "${TAVONI_HOST_TOOLS}/${tool}/${tool}")
    message(FATAL_ERROR "TAVONI_HOST_TOOLS must hold a native ${tool} (scripts/web.sh and scripts/windows.sh build it)")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${TAVONI_HOST_TOOLS}/${tool}/${tool}")
endforeach()
