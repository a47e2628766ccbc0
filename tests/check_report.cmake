# The whole report of the sample font, standard error and status, against the reviewed copy.
execute_process(COMMAND ${SKRIB} ${FONT} OUTPUT_FILE ${OUT} ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "skrib ${FONT} ended with status ${status} and wrote: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the report of ${FONT} differs from ${EXPECTED}: diff ${OUT} ${EXPECTED}")
endif()
