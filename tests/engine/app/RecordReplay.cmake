# tolm --input A --record B, then tolm --input B --record C: a replayed run
# records exactly what it replayed (B and C are the same file), and the quit
# in the timeline ends both runs on its frame.
foreach(step "${INPUT};${WORK_DIR}/first.json" "${WORK_DIR}/first.json;${WORK_DIR}/second.json")
  list(GET step 0 in)
  list(GET step 1 out)
  execute_process(COMMAND ${TOLM} --headless --sandbox touch --frames 100 --input ${in} --record ${out}
                          --data-dir ${WORK_DIR}/data-record
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tolm failed (${status}): ${output}${errors}")
  endif()
  if(NOT output MATCHES "tolm: 30 frames")
    message(FATAL_ERROR "the timeline's quit should end the run on frame 30: ${output}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first.json ${WORK_DIR}/second.json
                RESULT_VARIABLE different)
if(different)
  file(READ ${WORK_DIR}/first.json a)
  file(READ ${WORK_DIR}/second.json b)
  message(FATAL_ERROR "the replay recorded something else:\n${a}\n---\n${b}")
endif()
