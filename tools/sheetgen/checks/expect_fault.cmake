# Runs sheetgen on one faulty source and passes only when it fails with the
# expected message. Called as
#   cmake -DSHEETGEN=... -DOUTPUT=... -DPALETTE=... -DSOURCE=... -DMESSAGE=... -P expect_fault.cmake
execute_process(
  COMMAND ${SHEETGEN} ${OUTPUT} ${PALETTE} ${SOURCE}
  RESULT_VARIABLE status
  ERROR_VARIABLE stderr
)
if(status EQUAL 0)
  message(FATAL_ERROR "sheetgen accepted ${SOURCE}")
endif()
if(EXISTS ${OUTPUT})
  message(FATAL_ERROR "sheetgen wrote ${OUTPUT} although it failed")
endif()
string(FIND "${stderr}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected \"${MESSAGE}\", sheetgen said \"${stderr}\"")
endif()
