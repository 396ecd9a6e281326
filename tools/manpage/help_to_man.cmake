# Turns the text of `tavoni --help` into the manual page tavoni.6, so that
# the two never say different things.
#   cmake -DHELP=help.txt -DOUTPUT=tavoni.6 -DVERSION=0.1.0 -DDATE=2026-12-22 -P help_to_man.cmake
#
# The help's shape: "Usage: ..." and a one-line description, then headed
# groups of options ("The window:" alone on a line, then "  --option ARG
# description" with continuation lines indented further), then paragraphs
# that start with a word and a colon ("Keys: ..."), each a section here.
cmake_policy(SET CMP0007 NEW)
file(STRINGS "${HELP}" lines)

# Text for roff: backslashes and hyphens escaped, a leading dot or quote
# kept from being read as a request.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

list(GET lines 0 usage)
list(GET lines 1 summary)
string(REGEX REPLACE "^Usage: tavoni *" "" synopsis "${usage}")
roff("${synopsis}" synopsis)
roff("${summary}" description)

set(page ".TH TAVONI 6 \"${DATE}\" \"tavoni ${VERSION}\" \"Games\"\n")
string(APPEND page ".SH NAME\ntavoni \\- a small arcade game about a bird that never stops flying\n")
string(APPEND page ".SH SYNOPSIS\n.B tavoni\n${synopsis}\n")
string(APPEND page ".SH DESCRIPTION\n${description}\n.SH OPTIONS\n")

set(state "options")
list(LENGTH lines count)
math(EXPR last "${count} - 1")
foreach(i RANGE 2 ${last})
  list(GET lines ${i} line)
  if(line STREQUAL "")
    if(state STREQUAL "paragraph")
      string(APPEND page "\n")
    endif()
    continue()
  endif()
  if(state STREQUAL "options" AND line MATCHES "^  +(-[^ ]+( [^ ]+)?)(  +(.*))?$")
    # An option and, two spaces on, what it does.
    set(option "${CMAKE_MATCH_1}")
    set(what "${CMAKE_MATCH_4}")
    roff("${option}" option)
    roff("${what}" what)
    string(APPEND page ".TP\n.B ${option}\n")
    if(NOT what STREQUAL "")
      string(APPEND page "${what}\n")
    endif()
  elseif(state STREQUAL "options" AND line MATCHES "^   +(.*)$")
    roff("${CMAKE_MATCH_1}" more)
    string(APPEND page "${more}\n")
  elseif(state STREQUAL "options" AND line MATCHES "^([A-Z][^:]*):$")
    roff("${CMAKE_MATCH_1}" heading)
    string(APPEND page ".SS \"${heading}\"\n")
  elseif(line MATCHES "^([A-Z][a-z]+( [a-z]+)?): (.*)$")
    # "Keys: ..." opens a section of its own.
    set(state "paragraph")
    string(TOUPPER "${CMAKE_MATCH_1}" heading)
    roff("${CMAKE_MATCH_3}" text)
    string(APPEND page ".SH \"${heading}\"\n${text}\n")
  else()
    string(STRIP "${line}" line)
    roff("${line}" text)
    string(APPEND page "${text}\n")
  endif()
endforeach()
string(APPEND page ".SH \"SEE ALSO\"\nREADME.md, and docs/replays.md for recordings and replays, in the game's documentation folder\n(/usr/share/doc/tavoni when installed under /usr).\n")
file(WRITE "${OUTPUT}" "${page}")
