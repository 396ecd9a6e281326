# The Windows build's programs (scripts/windows.sh): tavoni.exe for the
# window (no console), tavoni-cli.exe for the console (--headless, --help,
# replays from a terminal, Ctrl+C), both with the icon and the version
# information; the libretro core as tavoni_libretro.dll; and what `cpack -G
# ZIP` and `cpack -G NSIS` pack for players.
set(TAVONI_ICON_ID 101)
foreach(program tavoni tavoni-cli)
  set(TAVONI_RC_FILE ${program}.exe)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/tavoni.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc @ONLY)
endforeach()

set_target_properties(tavoni PROPERTIES WIN32_EXECUTABLE ON)
target_sources(tavoni PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tavoni.rc)
add_executable(tavoni-cli main.cpp ${CMAKE_CURRENT_BINARY_DIR}/tavoni-cli.rc)
target_link_libraries(tavoni-cli PRIVATE tavoni_desktop)
foreach(program tavoni tavoni-cli)
  # The icon is drawn while tavoni_system builds.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}.rc PROPERTIES OBJECT_DEPENDS ${TAVONI_ICON_ICO})
endforeach()

if(TAVONI_BUILD_LIBRETRO)
  add_library(tavoni_libretro MODULE libretro_core.cpp save_state.cpp ${CMAKE_CURRENT_SOURCE_DIR}/libretro_exports.def)
  set_target_properties(tavoni_libretro PROPERTIES PREFIX "" OUTPUT_NAME tavoni_libretro)
  target_link_libraries(tavoni_libretro PRIVATE tavoni_app tavoni_host_libretro)
  configure_file(${PROJECT_SOURCE_DIR}/assets/libretro/tavoni_libretro.info
                 ${CMAKE_CURRENT_BINARY_DIR}/tavoni_libretro.info @ONLY)
  install(TARGETS tavoni_libretro LIBRARY DESTINATION . RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavoni_libretro.info DESTINATION .)
endif()

# What a player gets: the programs, the licence and a short README.txt, in
# CRLF lines as Notepad shows them.
file(READ ${PROJECT_SOURCE_DIR}/assets/windows/README.txt TAVONI_README_TEXT)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" TAVONI_README_TEXT "${TAVONI_README_TEXT}")
string(REPLACE "\n" "\r\n" TAVONI_README_TEXT "${TAVONI_README_TEXT}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${TAVONI_README_TEXT}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAVONI_LICENSE_TEXT)
string(REPLACE "\n" "\r\n" TAVONI_LICENSE_TEXT "${TAVONI_LICENSE_TEXT}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${TAVONI_LICENSE_TEXT}")
install(TARGETS tavoni tavoni-cli RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
