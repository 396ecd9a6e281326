# The Windows build, configured by scripts/windows.sh with the mingw-w64
# toolchain (cmake/mingw-w64-x86_64.cmake). SDL2, libpng and libmikmod come
# from Debian's source packages, built for Windows as static libraries into
# the prefixes on CMAKE_PREFIX_PATH (libmikmod's named by
# TAVONI_WINDOWS_MIKMOD); zlib is Debian's libz-mingw-w64-dev. The
# generators come from a native build (cmake/host_tools.cmake).
set(TAVONI_WINDOWS_MIKMOD "" CACHE PATH "Where libmikmod for Windows is installed")
if(NOT EXISTS "${TAVONI_WINDOWS_MIKMOD}/lib/libmikmod.a")
  message(FATAL_ERROR "TAVONI_WINDOWS_MIKMOD must name libmikmod built for Windows (scripts/windows.sh builds it)")
endif()

# The targets the native build takes from pkg-config, under the same names.
find_package(SDL2 CONFIG REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# The program's own main() is the entry; SDL's is not wanted.
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_LINK_LIBRARIES SDL2::SDL2-static
  INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)

add_library(PkgConfig::MIKMOD INTERFACE IMPORTED)
set_target_properties(PkgConfig::MIKMOD PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TAVONI_WINDOWS_MIKMOD}/include"
  INTERFACE_LINK_LIBRARIES "${TAVONI_WINDOWS_MIKMOD}/lib/libmikmod.a"
  INTERFACE_COMPILE_DEFINITIONS MIKMOD_STATIC)

# The scores client's HTTP and JSON, header-only: cpp-httplib's single header
# (from Debian's source package) and nlohmann-json's, put together by
# scripts/windows.sh in TAVONI_WINDOWS_HTTP (so that the build machine's
# other headers stay off the cross build's path); plain http:// over
# Winsock, no TLS.
set(TAVONI_WINDOWS_HTTP "" CACHE PATH "Where the copies of httplib.h and nlohmann/json.hpp are")
if(EXISTS "${TAVONI_WINDOWS_HTTP}/httplib.h" AND EXISTS "${TAVONI_WINDOWS_HTTP}/nlohmann/json.hpp")
  add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
  set_target_properties(PkgConfig::HTTPLIB PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TAVONI_WINDOWS_HTTP}"
    INTERFACE_LINK_LIBRARIES ws2_32)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${TAVONI_WINDOWS_HTTP}")
  set(HTTPLIB_FOUND ON)
  set(nlohmann_json_FOUND ON)
endif()

# zlib linked in, not its DLL.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(PNG REQUIRED)

# The players' programs carry no symbols.
add_link_options($<$<CONFIG:Release>:-s>)

# printf and its kin as C99 has them (%zu, %llx), not as msvcrt.dll has.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

include(${PROJECT_SOURCE_DIR}/cmake/host_tools.cmake)

# The suite runs natively; its Windows half plays these programs under wine.
set(TAVONI_BUILD_TESTS OFF CACHE BOOL "" FORCE)
