# The Windows build's programs (scripts/windows.sh): tavoni.exe for the
# window (no console), tavoni-cli.exe for the console (--headless, --help,
# replays from a terminal, Ctrl+C), both with the icon and the version
# information; the libretro core as tavoni_libretro.dll; what `cpack -G ZIP`
# packs for players, and the installer (Debian's nsis).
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
  add_library(tavoni_libretro MODULE ${TAVONI_LIBRETRO_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/libretro_exports.def)
  set_target_properties(tavoni_libretro PROPERTIES PREFIX "" OUTPUT_NAME tavoni_libretro)
  target_link_libraries(tavoni_libretro PRIVATE tavoni_app tavoni_host_libretro ZLIB::ZLIB)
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

# The installer, made with every build from the files above.
find_program(TAVONI_MAKENSIS makensis REQUIRED)
set(TAVONI_INSTALLER ${PROJECT_BINARY_DIR}/tavoni-${PROJECT_VERSION}-windows-x64-setup.exe)
set(TAVONI_APP_DIR ${CMAKE_CURRENT_BINARY_DIR})
set(TAVONI_INSTALLER_DEPENDS tavoni tavoni-cli)
set(TAVONI_INSTALLER_CORE_FILES "")
if(TAVONI_BUILD_LIBRETRO)
  set(TAVONI_INSTALLER_CORE_FILES "File \"${TAVONI_APP_DIR}/tavoni_libretro.dll\"\n  File \"${TAVONI_APP_DIR}/tavoni_libretro.info\"")
  list(APPEND TAVONI_INSTALLER_DEPENDS tavoni_libretro)
endif()
configure_file(installer.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/installer.nsi @ONLY)
add_custom_command(
  OUTPUT ${TAVONI_INSTALLER}
  COMMAND ${TAVONI_MAKENSIS} -V2 ${CMAKE_CURRENT_BINARY_DIR}/installer.nsi
  DEPENDS ${TAVONI_INSTALLER_DEPENDS} ${CMAKE_CURRENT_BINARY_DIR}/installer.nsi
          ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
  COMMENT "Packing the installer")
add_custom_target(tavoni_installer ALL DEPENDS ${TAVONI_INSTALLER})
