# Installs the build into a fresh folder and checks that the game, its
# manual page, its menu entry, its icons and its metainfo land where
# desktops look for them (and the libretro core and its info file where
# Debian's RetroArch does), and that the menu entry, the metainfo and the
# manual page pass their checkers.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(id org.tavoni.tavoni)
set(expected
  bin/tavoni
  share/man/man6/tavoni.6.gz
  share/doc/tavoni/copyright
  share/doc/tavoni/changelog.gz
  share/doc/tavoni/README.md
  share/doc/tavoni/docs/replays.md
  share/applications/${id}.desktop
  share/metainfo/${id}.metainfo.xml)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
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
  file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${id}.png" header LIMIT 24 HEX)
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

# Installed outside /usr, the menu entry starts the program by its full
# path, which need not be on the PATH of a desktop session.
file(STRINGS "${PREFIX}/share/applications/${id}.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/bin/tavoni")
  message(FATAL_ERROR "the menu entry does not start ${PREFIX}/bin/tavoni: ${exec}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/${id}.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "error")
  message(FATAL_ERROR "the menu entry does not validate:\n${output}")
endif()

# Pedantic: every remark fails, down to the hints.
find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net "${PREFIX}/share/metainfo/${id}.metainfo.xml"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "\n[EWIP]: ")
  message(FATAL_ERROR "the metainfo does not validate:\n${output}")
endif()

# The manual page reads without a warning from the formatter, and it is the
# help's text: every option of --help is in it.
find_program(MAN man REQUIRED)
execute_process(COMMAND "${MAN}" -l --warnings=all "${PREFIX}/share/man/man6/tavoni.6.gz"
                RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l tavoni.6 failed (${result}):\n${warnings}")
endif()
execute_process(COMMAND "${PREFIX}/bin/tavoni" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
string(REGEX MATCHALL "\n  --[a-z-]+" options "${help}")
list(LENGTH options count)
if(NOT result EQUAL 0 OR count LESS 10)
  message(FATAL_ERROR "tavoni --help gave ${count} options (${result})")
endif()
foreach(option IN LISTS options)
  string(STRIP "${option}" option)
  string(REPLACE "-" "[-‐]" pattern "${option}")
  if(NOT page MATCHES "${pattern}")
    message(FATAL_ERROR "the manual page does not say ${option}")
  endif()
endforeach()
# What SEE ALSO names is installed beside the licence.
string(REGEX MATCH "SEE ALSO.*" seeAlso "${page}")
string(REGEX MATCHALL "[A-Za-z/]+[.]md" named "${seeAlso}")
if(named STREQUAL "")
  message(FATAL_ERROR "the manual page's SEE ALSO names no file:\n${seeAlso}")
endif()
foreach(file IN LISTS named)
  if(NOT EXISTS "${PREFIX}/share/doc/tavoni/${file}")
    message(FATAL_ERROR "the manual page names ${file}, which is not installed")
  endif()
endforeach()
message(STATUS "installed layout checked in ${PREFIX}")
