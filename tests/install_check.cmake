# Installs the build into a fresh folder and checks that the game, its menu
# entry, its icons and its metainfo land where desktops look for them (and
# the libretro core and its info file where Debian's RetroArch does), and
# that the menu entry and the metainfo pass their validators.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/tavoni
  share/applications/tavoni.desktop
  share/metainfo/tavoni.metainfo.xml)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/tavoni.png)
endforeach()
# The libretro core and its info file, when the build made them
# (-DLIBRETRO_FILES=core;info, paths under the prefix).
list(APPEND expected ${LIBRETRO_FILES})
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# Installed with the prefix /usr, the core and its info file are in the
# folders Debian's RetroArch is configured to look in.
if(LIBRETRO_FILES AND EXISTS /etc/retroarch.cfg)
  file(STRINGS /etc/retroarch.cfg folders REGEX "^(libretro_directory|libretro_info_path) *=")
  list(GET LIBRETRO_FILES 0 core)
  list(GET LIBRETRO_FILES 1 info)
  get_filename_component(core_folder "/usr/${core}" DIRECTORY)
  get_filename_component(info_folder "/usr/${info}" DIRECTORY)
  foreach(line IN LISTS folders)
    string(REGEX REPLACE "^([a-z_]+) *= *\"?([^\"]*)\"?.*$" "\\1;\\2" pair "${line}")
    list(GET pair 0 key)
    list(GET pair 1 folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    if(key STREQUAL "libretro_directory" AND NOT folder STREQUAL core_folder)
      message(FATAL_ERROR "RetroArch looks for cores in ${folder}, the core goes to ${core_folder}")
    endif()
    if(key STREQUAL "libretro_info_path" AND NOT folder STREQUAL info_folder)
      message(FATAL_ERROR "RetroArch looks for core info in ${folder}, the info file goes to ${info_folder}")
    endif()
  endforeach()
endif()
if(NOT IS_DIRECTORY "${PREFIX}/bin" OR IS_DIRECTORY "${PREFIX}/bin/tavoni")
  message(FATAL_ERROR "bin/tavoni is not the program")
endif()

# Each PNG is as large as the folder it sits in says (width and height are
# bytes 16 to 23 of a PNG).
foreach(size 16 32 48 64 128 256)
  file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/tavoni.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" hex "${hex}")
  string(LENGTH "${hex}" length)
  while(length LESS 8)
    string(PREPEND hex "0")
    string(LENGTH "${hex}" length)
  endwhile()
  string(TOLOWER "${hex}${hex}" wanted)
  if(NOT dimensions STREQUAL wanted)
    message(FATAL_ERROR "the ${size} icon is not ${size} x ${size}: ${dimensions}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/tavoni.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "error")
  message(FATAL_ERROR "the menu entry does not validate:\n${output}")
endif()

# Errors fail; warnings (such as the component id not being a reversed
# domain name) are reported only.
find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --format yaml "${PREFIX}/share/metainfo/tavoni.metainfo.xml"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(output MATCHES "severity: error")
  message(FATAL_ERROR "the metainfo does not validate:\n${output}")
endif()
message(STATUS "installed layout checked in ${PREFIX}")
