# The executable as a command-line program: standard output carries only
# what was asked for, every usage error is one line on standard error with
# exit status 2, failures exit 1 before anything is played, and the
# subcommands default and report as documented. Runs in WORK_DIR, away from
# the project, as a user's shell would.
#   cmake -DTOLM=<exe> -DCONTENT=<dir> -DWORK_DIR=<dir> -P CommandLine.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(data "${WORK_DIR}/data")

# Runs tolm in WORK_DIR; sets status, out and err in the caller.
function(tolm)
  execute_process(COMMAND "${TOLM}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE s OUTPUT_VARIABLE o
                  ERROR_VARIABLE e)
  set(status "${s}" PARENT_SCOPE)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

# Usage errors, of the main command and of each subcommand: exit status 2,
# nothing on standard output, one line on standard error that names the
# command refusing them and points at its --help. Each case is the command
# ("tolm", "tolm prefs get", ...) then its arguments, split by '|'.
file(WRITE "${WORK_DIR}/timeline.json" [[{"kind": "input", "events": []}]])
set(cases
    "tolm|--frames|x"
    "tolm|--no-such-option"
    "tolm|stray"
    "tolm|--headless|--offscreen|--frames|1"
    "tolm|--headless|--sandbox|no-such-scene|--frames|1"
    "tolm|--headless|--autoplay|--sandbox|ui"
    "tolm|--headless|--autoplay|--input|timeline.json"
    "tolm|--input|no-such-file.json"
    "tolm prefs|prefs"
    "tolm prefs get|prefs|get"
    "tolm prefs set|prefs|set|key"
    "tolm prefs list|prefs|list|--bogus"
    "tolm events|events|no-such-service"
    "tolm events|events|--bogus"
    "tolm balance|balance|--levels|0"
    "tolm balance|balance|--runs|x"
    "tolm balance|balance|--bogus"
    "tolm balance|balance|--content|no-such-dir")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  list(POP_FRONT args command)
  tolm(--data-dir "${data}" ${args})
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  string(FIND "${err}" "${command}: " at)
  string(FIND "${err}" "; see ${command} --help\n" help)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT lines EQUAL 1 OR NOT at EQUAL 0 OR help LESS 0)
    message(FATAL_ERROR "tolm ${args}: exit status ${status}, expected 2, one line on stderr from '${command}' "
                        "pointing at its --help and nothing on stdout; printed [${out}], on stderr [${err}]")
  endif()
endforeach()
if(EXISTS "${WORK_DIR}/balance")
  message(FATAL_ERROR "a refused tolm balance wrote ${WORK_DIR}/balance")
endif()

# --version: the project's version (and the commit, in a checkout) on
# standard output, exit status 0.
tolm(--version)
if(NOT status EQUAL 0 OR NOT err STREQUAL ""
   OR NOT out MATCHES "^tolm [0-9]+\\.[0-9]+\\.[0-9]+( \\(commit [0-9a-f]+(, with local changes)?\\))?\n$")
  message(FATAL_ERROR "tolm --version: exit status ${status}, printed [${out}], on stderr [${err}]")
endif()

# A report on standard output is the whole of standard output: it parses as
# one JSON object.
tolm(--headless --autoplay --level 1 --seed 1 --seconds 2 --content "${CONTENT}" --data-dir "${data}" --report -)
string(JSON outcome ERROR_VARIABLE bad GET "${out}" outcome)
if(NOT status EQUAL 0 OR bad OR NOT outcome STREQUAL "timeout")
  message(FATAL_ERROR "--report -: exit status ${status}, standard output is not the report (${bad}):\n${out}")
endif()

# A relative report path is the caller's directory's.
tolm(--headless --autoplay --level 1 --seed 1 --seconds 1 --content "${CONTENT}" --data-dir "${data}"
     --report run.json)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/run.json")
  message(FATAL_ERROR "--report run.json: exit status ${status}, no ${WORK_DIR}/run.json\n${out}${err}")
endif()

# A report that cannot be written fails at once, naming the path: exit 1,
# and the level was neither stored nor played (no analytics events).
set(fresh "${WORK_DIR}/fresh-data")
foreach(report "no/such/dir/run.json" ".")
  tolm(--headless --autoplay --level 3 --seed 1 --seconds 60 --content "${CONTENT}" --data-dir "${fresh}"
       --report "${report}")
  string(FIND "${err}" "${report}" named)
  if(NOT status EQUAL 1 OR named LESS 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "--report ${report}: exit status ${status}, expected 1 and a message naming it; "
                        "printed [${out}], on stderr [${err}]")
  endif()
  # The data directory is made when the options are read; nothing goes in it.
  file(GLOB_RECURSE left RELATIVE "${fresh}" "${fresh}/*")
  if(left)
    message(FATAL_ERROR "--report ${report}: the level was played anyway, leaving [${left}] in ${fresh}")
  endif()
endforeach()

# `events` where nothing was recorded: nothing on standard output, one line
# on standard error saying so, exit status 0.
tolm(events --data-dir "${WORK_DIR}/empty-data")
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "^tolm events: no events recorded in [^\n]*\n$")
  message(FATAL_ERROR "tolm events on an empty directory: exit status ${status}, printed [${out}], on stderr [${err}]")
endif()

# A failed start is told on standard error: here no display can be opened.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
                        "${TOLM}" --frames 1 --data-dir "${data}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^tolm: no display could be opened")
  message(FATAL_ERROR "tolm without a display: exit status ${status}, printed [${out}], on stderr [${err}]")
endif()

# `balance` with no --levels plays every level of the sequence, and takes
# --content after the subcommand.
file(READ "${CONTENT}/levels/Sequence.json" sequence)
string(JSON levels LENGTH "${sequence}" fields m_levelsData)
tolm(balance --content "${CONTENT}" --runs 1 --seconds 0.5 --jobs 2 --out balance)
if(NOT status EQUAL 0 OR NOT out MATCHES "^tolm balance: ${levels} runs of ${levels} levels; wrote ")
  message(FATAL_ERROR "tolm balance without --levels: exit status ${status}, expected ${levels} levels; "
                      "printed [${out}], on stderr [${err}]")
endif()
file(READ "${WORK_DIR}/balance/balance.json" json)
string(JSON count LENGTH "${json}" levels)
math(EXPR lastIndex "${levels} - 1")
string(JSON last GET "${json}" levels ${lastIndex} level)
if(NOT count EQUAL levels OR NOT last EQUAL levels)
  message(FATAL_ERROR "balance.json holds ${count} levels, the last ${last}; the sequence has ${levels}")
endif()
