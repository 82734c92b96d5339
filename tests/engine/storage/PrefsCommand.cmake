# `tolm prefs` end to end: values set by one run are read by the next, with
# their kinds, through either place --data-dir can go.
#   cmake -DTOLM=path/to/tolm -DWORK_DIR=scratch/dir -P PrefsCommand.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(data "${WORK_DIR}/data")

# Runs tolm with the arguments; checks its exit status ("fail": any but 0)
# and, unless expected is "-", its whole standard output.
function(run status expected)
  execute_process(COMMAND "${TOLM}" ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status STREQUAL "fail" AND NOT got EQUAL 0)
  elseif(NOT got EQUAL status)
    message(FATAL_ERROR "tolm ${ARGN}: exit status ${got}, expected ${status}\n${out}${err}")
  endif()
  if(NOT expected STREQUAL "-" AND NOT out STREQUAL expected)
    message(FATAL_ERROR "tolm ${ARGN}: printed\n[${out}]\nexpected\n[${expected}]")
  endif()
endfunction()

run(0 "" prefs --data-dir "${data}" set level --int 7)
run(0 "7\n" prefs --data-dir "${data}" get level)
run(0 "" prefs set health --float 0.1 --data-dir "${data}")
run(0 "0.1\n" --data-dir "${data}" prefs get health)
run(0 "" --data-dir "${data}" prefs set AppVersion --string "1.0 é")
run(0 "1.0 é\n" --data-dir "${data}" prefs get AppVersion)
run(0 "" --data-dir "${data}" prefs set level --int -3)
run(0 "AppVersion\tstring\t1.0 é\nhealth\tfloat\t0.1\nlevel\tint\t-3\n" --data-dir "${data}" prefs list)

run(0 "" --data-dir "${data}" prefs delete health)
run(1 "" --data-dir "${data}" prefs get health)
run(1 "" --data-dir "${data}" prefs delete health)
# A value that does not fit its kind is refused before anything is written.
run(fail "-" --data-dir "${data}" prefs set level --int 4294967296)
run(0 "-3\n" --data-dir "${data}" prefs get level)

# A data directory that cannot be used (a file stands where it goes) is
# refused before any store is opened: exit status 1, named on stderr. (A
# store that refuses a write exits 3: storage.data_directory.)
file(WRITE "${WORK_DIR}/not-a-directory" "")
foreach(action "list" "get;level" "set;level;--int;1" "delete;level")
  execute_process(COMMAND "${TOLM}" prefs --data-dir "${WORK_DIR}/not-a-directory" ${action}
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT got EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "not-a-directory")
    message(FATAL_ERROR "tolm prefs ${action} on an unusable data directory: exit status ${got}, expected 1 and the "
                        "directory named on stderr; printed [${out}], on stderr [${err}]")
  endif()
endforeach()
