# The web build, configured by scripts/web.sh with emscripten's toolchain.
# libmikmod comes from Debian's source package, built for wasm into
# TAVONI_WEB_MIKMOD; the generators of the sprite sheet, the sound bank and
# the icon come from a native build in TAVONI_HOST_TOOLS, so that the web
# build carries the bytes of the desktop build.
set(TAVONI_WEB_MIKMOD "" CACHE PATH "Where libmikmod for wasm is installed")
set(TAVONI_HOST_TOOLS "" CACHE PATH "The tools folder of a native build (sheetgen, soundgen, icongen)")
if(NOT EXISTS "${TAVONI_WEB_MIKMOD}/lib/libmikmod.a")
  message(FATAL_ERROR "TAVONI_WEB_MIKMOD must name libmikmod built for wasm (scripts/web.sh builds it)")
endif()

add_library(PkgConfig::MIKMOD INTERFACE IMPORTED)
set_target_properties(PkgConfig::MIKMOD PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TAVONI_WEB_MIKMOD}/include"
  INTERFACE_LINK_LIBRARIES "${TAVONI_WEB_MIKMOD}/lib/libmikmod.a")

foreach(tool sheetgen soundgen icongen)
  if(NOT EXISTS "${TAVONI_HOST_TOOLS}/${tool}/${tool}")
    message(FATAL_ERROR "TAVONI_HOST_TOOLS must hold a native ${tool} (scripts/web.sh builds it)")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${TAVONI_HOST_TOOLS}/${tool}/${tool}")
endforeach()

# The game is integer code through and through: the tests' build options
# are not needed here.
set(TAVONI_BUILD_TESTS OFF CACHE BOOL "" FORCE)
