# Set-up of the end-to-end tests: where the virtual X server or the tools
# that drive it are missing, installs them through scripts/setup.sh (which
# holds the one list of the packages the project needs). Without them the
# end-to-end tests are skipped, so a machine that cannot install them
# (no network, no sudo) still runs the rest of the suite.
set(missing)
foreach(program Xvfb xdotool xwd)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    list(APPEND missing ${program})
  endif()
endforeach()
if(NOT missing)
  message(STATUS "the virtual X server and its tools are installed")
  return()
endif()

message(STATUS "missing ${missing}: installing through ${SETUP_SCRIPT}")
execute_process(COMMAND bash ${SETUP_SCRIPT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "could not install the virtual X server (${SETUP_SCRIPT} ended with ${result}); "
                  "the end-to-end tests will be skipped")
endif()
