# Every command that prints its result fails when standard output cannot
# take it: each runs once as usual (to see it prints something) and once
# with standard output on /dev/full, where it must exit 1 and say why.
#   cmake -DTOLM=<exe> -DCONTENT=<dir> -DWORK_DIR=<dir> -P FullStdout.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(data "${WORK_DIR}/data")

function(check name)
  execute_process(COMMAND "${TOLM}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR out STREQUAL "")
    message(FATAL_ERROR "${name}: exit status ${status} and printed [${out}], expected 0 and some output\n${err}")
  endif()
  execute_process(COMMAND "${TOLM}" ${ARGN} OUTPUT_FILE /dev/full RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "${name} with standard output full: exit status ${status}, expected 1\n${err}")
  endif()
  if(NOT err MATCHES "standard output")
    message(FATAL_ERROR "${name} with standard output full said nothing about it on stderr:\n${err}")
  endif()
endfunction()

# The autoplay run also records the analytics events `events` prints.
check("--report -" --headless --autoplay --level 1 --seed 1 --seconds 3 --content "${CONTENT}" --data-dir "${data}"
      --report -)
check("events" events --data-dir "${data}")
execute_process(COMMAND "${TOLM}" prefs --data-dir "${data}" set level --int 7 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tolm prefs set: exit status ${status}")
endif()
check("prefs list" prefs --data-dir "${data}" list)
check("--check-content" --check-content "${CONTENT}")
check("--sandbox list" --sandbox list)
check("describe" describe Door)
check("describe --list" describe --list)
check("balance" --content "${CONTENT}" balance --levels 1 --runs 1 --seconds 3 --out "${WORK_DIR}/balance")
