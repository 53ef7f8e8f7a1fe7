# Runs bison on GRAMMAR into OUTPUT and fails unless it reports exactly
# SHIFT_REDUCE shift/reduce and REDUCE_REDUCE reduce/reduce conflicts.
execute_process(
  COMMAND ${BISON} -Wall -Wno-other -o ${OUTPUT} ${GRAMMAR}
  RESULT_VARIABLE result
  ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "bison failed:\n${report}")
endif()
string(REGEX MATCH "([0-9]+) shift/reduce" sr "${report}")
set(sr "${CMAKE_MATCH_1}")
string(REGEX MATCH "([0-9]+) reduce/reduce" rr "${report}")
set(rr "${CMAKE_MATCH_1}")
if(NOT sr STREQUAL "${SHIFT_REDUCE}" OR NOT rr STREQUAL "${REDUCE_REDUCE}")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "grammar conflicts changed: ${sr} shift/reduce (pinned ${SHIFT_REDUCE}), "
                      "${rr} reduce/reduce (pinned ${REDUCE_REDUCE})\n${report}")
endif()
