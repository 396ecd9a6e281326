# Builds the Debian package as a release is built (a Release build of its
# own, the program under /usr/games) and checks it: cpack makes it, its
# dependencies come from dpkg-shlibdeps, and lintian finds no error in it.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P package_check.cmake
find_program(LINTIAN lintian REQUIRED)
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(CPACK cpack HINTS "${CMAKE_COMMAND}/.." REQUIRED)

set(build "${WORK_DIR}/release")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -DCMAKE_BUILD_TYPE=Release
                        -DTAVONI_BUILD_TESTS=OFF -DTAVONI_PROGRAM_DIR=games
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the release build failed:\n${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" -j 4 RESULT_VARIABLE result OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the release build failed:\n${errors}")
endif()
file(GLOB old "${build}/*.deb")
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND "${CPACK}" -G DEB WORKING_DIRECTORY "${build}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages "${build}/tavoni_*.deb")
if(NOT result EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack -G DEB made no package:\n${output}")
endif()
list(GET packages 0 package)

# The libraries the game links are its dependencies.
execute_process(COMMAND "${DPKG_DEB}" --field "${package}" Depends OUTPUT_VARIABLE depends)
foreach(library libc6 libsdl2 libmikmod libpng)
  if(NOT depends MATCHES "${library}")
    message(FATAL_ERROR "the package does not depend on ${library}: ${depends}")
  endif()
endforeach()
execute_process(COMMAND "${DPKG_DEB}" --contents "${package}" OUTPUT_VARIABLE contents)
if(NOT contents MATCHES "\\./usr/games/tavoni\n")
  message(FATAL_ERROR "the game is not in /usr/games:\n${contents}")
endif()
# Under /usr the menu entry starts the game by its name, as /usr/games is
# on the PATH; the package holds the game alone, without the libretro core.
set(unpacked "${build}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
execute_process(COMMAND "${DPKG_DEB}" --extract "${package}" "${unpacked}" RESULT_VARIABLE result)
file(STRINGS "${unpacked}/usr/share/applications/org.tavoni.tavoni.desktop" exec REGEX "^Exec=")
if(NOT result EQUAL 0 OR NOT exec STREQUAL "Exec=tavoni")
  message(FATAL_ERROR "the package's menu entry does not start tavoni by its name: ${exec}")
endif()
if(contents MATCHES "libretro")
  message(FATAL_ERROR "the package holds the libretro core:\n${contents}")
endif()

execute_process(COMMAND "${LINTIAN}" --tag-display-limit 0 "${package}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(output MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian finds errors in the package:\n${output}")
endif()
message(STATUS "${package} built; lintian says:\n${output}")
