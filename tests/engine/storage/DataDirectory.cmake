# The data directory through the real executable: an empty --data-dir is a
# usage error and an unusable one an error naming it, never a quiet use of
# the home directory; a settings store that cannot be written still reads
# and is not taken for a corrupt one.
#   cmake -DTOLM=path/to/tolm -DWORK_DIR=scratch/dir -P DataDirectory.cmake
#
# Root writes everything, so as root the read-only runs are made as the
# user nobody (through setpriv), on files nobody may read but not write.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home")
set(data "${WORK_DIR}/data")
# Every run gets its own home, so a fall back to it shows.
set(home "${WORK_DIR}/home")
set(env ${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_reader)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv)
  execute_process(COMMAND id -u nobody RESULT_VARIABLE no_nobody OUTPUT_QUIET ERROR_QUIET)
  if(NOT SETPRIV OR no_nobody)
    message("root, and no setpriv or user nobody to run as: skipped")
    return()
  endif()
  set(as_reader ${SETPRIV} --reuid=nobody --regid=nogroup --clear-groups)
endif()

# Runs tolm (as `as_reader` when READER is the first argument); checks its
# exit status, that stdout is `out` (unless "-") and that stderr matches `err`.
function(run status out err)
  set(prefix)
  if(ARGV3 STREQUAL "READER")
    list(REMOVE_AT ARGN 0)
    set(prefix ${as_reader})
  endif()
  execute_process(COMMAND ${prefix} ${env} "${TOLM}" ${ARGN}
                  RESULT_VARIABLE got OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT got EQUAL status)
    message(FATAL_ERROR "tolm ${ARGN}: exit status ${got}, expected ${status}\n${stdout}${stderr}")
  endif()
  if(NOT out STREQUAL "-" AND NOT stdout STREQUAL out)
    message(FATAL_ERROR "tolm ${ARGN}: printed\n[${stdout}]\nexpected\n[${out}]")
  endif()
  if(NOT stderr MATCHES "${err}")
    message(FATAL_ERROR "tolm ${ARGN}: said\n[${stderr}]\nwhich does not match\n[${err}]")
  endif()
endfunction()

# An empty value, wherever --data-dir goes: one usage line, exit status 2.
# (Spelled out: an empty argument does not survive a CMake list.)
function(expect_usage what got stdout stderr)
  if(NOT got EQUAL 2 OR NOT stdout STREQUAL "" OR NOT stderr MATCHES "^tolm[a-z ]*: --data-dir: expected a data directory, got ''; see tolm[a-z ]* --help\n$")
    message(FATAL_ERROR "tolm ${what}: exit status ${got}, expected 2 and one usage line:\n${stdout}${stderr}")
  endif()
endfunction()
execute_process(COMMAND ${env} "${TOLM}" --data-dir "" prefs set level --int 3
                RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_usage("--data-dir '' prefs set" "${got}" "${out}" "${err}")
execute_process(COMMAND ${env} "${TOLM}" prefs --data-dir "" get level
                RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_usage("prefs --data-dir '' get" "${got}" "${out}" "${err}")
execute_process(COMMAND ${env} "${TOLM}" events --data-dir "" RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_usage("events --data-dir ''" "${got}" "${out}" "${err}")
execute_process(COMMAND ${env} "${TOLM}" --headless --frames 1 --data-dir ""
                RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_usage("--headless --data-dir ''" "${got}" "${out}" "${err}")

# A directory that cannot be made (a file is in the way, or under a file):
# exit status 1, naming it.
file(WRITE "${WORK_DIR}/a-file" "not a directory\n")
foreach(dir "${WORK_DIR}/a-file" "${WORK_DIR}/a-file/under")
  set(named "^tolm[a-z ]*: --data-dir: [^\n]*${dir}[^\n]*\n$")
  run(1 "" "${named}" --data-dir "${dir}" prefs set level --int 3)
  run(1 "" "${named}" prefs get level --data-dir "${dir}")
  run(1 "" "${named}" events --data-dir "${dir}")
  run(1 "" "${named}" --headless --frames 1 --data-dir "${dir}")
endforeach()
file(GLOB_RECURSE in_home "${home}/*")
if(in_home)
  message(FATAL_ERROR "a refused --data-dir fell back to the home directory: ${in_home}")
endif()

# A sound store made read-only, or in a read-only directory: reads work,
# writes fail with an error that says so, and nothing is moved aside.
foreach(what file directory)
  file(REMOVE_RECURSE "${data}")
  run(0 "" "" --data-dir "${data}" prefs set level --int 7)
  run(0 "" "" --data-dir "${data}" prefs set name --string kept)
  if(as_reader)
    # Root's files, 0644 in 0755: nobody reads them. Nobody owning the
    # directory can write it, but still not the file.
    file(CHMOD "${data}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                     WORLD_EXECUTE)
    if(what STREQUAL "file")
      execute_process(COMMAND chown nobody "${data}")
    endif()
  elseif(what STREQUAL "file")
    file(CHMOD "${data}/settings.db" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  else()
    file(CHMOD "${data}" PERMISSIONS OWNER_READ OWNER_EXECUTE)
  endif()
  run(0 "7\n" "cannot be written" READER --data-dir "${data}" prefs get level)
  run(0 "level\tint\t7\nname\tstring\tkept\n" "" READER prefs list --data-dir "${data}")
  run(3 "" "cannot write 'level' in [^\n]*settings.db: it cannot be written" READER --data-dir "${data}"
      prefs set level --int 1)
  run(3 "" "cannot delete 'name'" READER --data-dir "${data}" prefs delete name)
  # The game plays on the settings it can read.
  run(0 "-" "" READER --headless --frames 2 --data-dir "${data}")

  file(CHMOD "${data}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(CHMOD "${data}/settings.db" PERMISSIONS OWNER_READ OWNER_WRITE)
  execute_process(COMMAND chown -R ${uid} "${data}")
  file(GLOB aside "${data}/settings.db.corrupt*")
  if(aside)
    message(FATAL_ERROR "a read-only ${what} was taken for a corrupt store: ${aside}")
  endif()
  run(0 "7\n" "^$" --data-dir "${data}" prefs get level)
  run(0 "" "^$" --data-dir "${data}" prefs set level --int 8)
endforeach()
