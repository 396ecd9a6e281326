# The web build, configured by scripts/web.sh with emscripten's toolchain.
# libmikmod comes from Debian's source package, built for wasm into
# TAVONI_WEB_MIKMOD; the generators of the sprite sheet, the sound bank and
# the icon come from a native build in TAVONI_HOST_TOOLS, so that the web
# build carries the bytes of the desktop build.
set(TAVONI_WEB_MIKMOD "" CACHE PATH "Where libmikmod for wasm is installed")
if(NOT EXISTS "${TAVONI_WEB_MIKMOD}/lib/libmikmod.a")
  message(FATAL_ERROR "TAVONI_WEB_MIKMOD must name libmikmod built for wasm (scripts/web.sh builds it)")
endif()

add_library(PkgConfig::MIKMOD INTERFACE IMPORTED)
set_target_properties(PkgConfig::MIKMOD PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TAVONI_WEB_MIKMOD}/include"
  INTERFACE_LINK_LIBRARIES "${TAVONI_WEB_MIKMOD}/lib/libmikmod.a")

include(${PROJECT_SOURCE_DIR}/cmake/host_tools.cmake)

# The game is integer code through and through: the tests' build options
# are not needed here.
set(TAVONI_BUILD_TESTS OFF CACHE BOOL "" FORCE)
