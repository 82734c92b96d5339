# ./play as a command: it runs the game in the caller's directory with the
# caller's arguments, keeps the setup's and the build's output off standard
# output, and exits with the game's status (or the build's, when that
# fails). Runs the real ./play in a stand-in checkout whose setup, build and
# game are small scripts, so nothing is built.
#   cmake -DPLAY=<path to ./play> -DWORK_DIR=<dir> -P PlayScript.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(checkout "${WORK_DIR}/checkout")
set(caller "${WORK_DIR}/caller")
file(MAKE_DIRECTORY "${caller}")
file(COPY "${PLAY}" DESTINATION "${checkout}")

# Writes an executable shell script.
function(script path text)
  file(WRITE "${path}" "#!/usr/bin/env bash\n${text}\n")
  file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# The stand-ins talk on standard output, as apt-get, CMake and Ninja do; the
# game prints where it runs and its arguments, and exits with GAME_STATUS.
script("${checkout}/scripts/install-deps" "echo 'install-deps: nothing missing'")
script("${checkout}/build/apps/tolm/tolm" [[printf '%s\n' "$PWD" "$@"; exit "${GAME_STATUS:-0}"]])

function(play)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} "${checkout}/play" ${ARGN}
                  WORKING_DIRECTORY "${caller}" RESULT_VARIABLE s OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(status "${s}" PARENT_SCOPE)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

script("${checkout}/scripts/build" "echo 'Re-checking globbed directories...'; echo 'ninja: no work to do.'")
play(--report run.json --content "my content")
if(NOT status EQUAL 0 OR NOT out STREQUAL "${caller}\n--report\nrun.json\n--content\nmy content\n")
  message(FATAL_ERROR "./play: exit status ${status}; standard output should be the game's alone, run in "
                      "${caller}; it was\n[${out}]")
endif()
if(NOT err MATCHES "nothing missing" OR NOT err MATCHES "ninja: no work to do")
  message(FATAL_ERROR "./play: the setup's and the build's output are not on standard error: [${err}]")
endif()

set(ENVIRONMENT GAME_STATUS=2)
play(--frames x)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "./play: exit status ${status}, expected the game's 2")
endif()

script("${checkout}/scripts/build" "echo 'error: something'; exit 1")
play(--frames 1)
if(NOT status EQUAL 1 OR NOT out STREQUAL "")
  message(FATAL_ERROR "./play with a failing build: exit status ${status}, expected 1 and no game; printed [${out}]")
endif()
