# Cross-building for 64-bit Windows with Debian's mingw-w64, the compilers of
# the posix thread model (std::thread and std::mutex through winpthreads),
# everything linked statically: the programs import only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVONI_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TAVONI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVONI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVONI_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TAVONI_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVONI_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and from the prefixes
# named in CMAKE_PREFIX_PATH (the dependencies built for Windows); programs
# are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVONI_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run their Windows programs under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")
