# A Debian package of the game: `cpack -G DEB` in a Release build folder
# configured with -DTAVONI_PROGRAM_DIR=games (Debian keeps games in
# /usr/games).
# Its dependencies are found by dpkg-shlibdeps from the libraries the game
# links.
set(CPACK_PACKAGE_NAME tavoni)
set(CPACK_PACKAGE_VENDOR "The tavoni developers")
set(CPACK_PACKAGE_CONTACT "The tavoni developers <developers@tavoni.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game about a bird that never stops flying")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Steer a bird that never stops flying: Right and Left turn it a quarter
turn per press, and every wrap around the screen's edge leaves an
obstacle behind. Chains of link items make it invincible for a moment,
long enough to ram creatures for points that grow with the chain.
It plays with the keyboard, the mouse, a touch screen or a gamepad.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The game alone: the libretro core (the install component "libretro") is
# for the frontends, and keeps its own copy of libmikmod.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
if(WIN32)
  # For Windows (scripts/windows.sh): `cpack -G ZIP`, everything in one
  # folder, the libretro core included. The installer is made by the build
  # (src/app/installer.nsi.in).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_SYSTEM_NAME windows-x64)
endif()
include(CPack)
