# Records a scripted run of the game's first level, then replays it:
#   MODE same     the replay matches with the same report (the wall time and
#                 the analytics events' stamps aside), on a player's store
#                 that comes out of it exactly as it went in; a replay whose
#                 settings the store would not take is refused;
#   MODE changed  against a copy of the content with one level value
#                 changed, it says the content differs and names the frame
#                 where the state drifted, with a non-zero exit status.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(tolm)
  execute_process(COMMAND ${TOLM} --headless ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

# The same run reports its outcome in both runs (--report plays one level).
if(MODE STREQUAL "same")
  set(report_recorded --report ${WORK_DIR}/recorded.json)
  set(report_replayed --report ${WORK_DIR}/replayed.json --frames 360)
endif()

tolm(--seed 7 --frames 360 --input ${INPUT} --record ${WORK_DIR}/run.json --data-dir ${WORK_DIR}/recorded
     ${report_recorded})
if(NOT status EQUAL 0 OR NOT output MATCHES "[( ]360 frames")
  message(FATAL_ERROR "the recording failed (${status}): ${output}")
endif()

function(settings_of dir)
  execute_process(COMMAND ${TOLM} prefs list --data-dir ${dir} RESULT_VARIABLE status OUTPUT_VARIABLE settings)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tolm prefs list --data-dir ${dir} failed (${status})")
  endif()
  set(settings "${settings}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "same")
  # The player is further on than the recording, with settings of their own.
  foreach(setting "level;--int;7" "health;--int;40" "name;--string;kept")
    execute_process(COMMAND ${TOLM} prefs set ${setting} --data-dir ${WORK_DIR}/replayed RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "tolm prefs set ${setting} failed (${status})")
    endif()
  endforeach()
  settings_of(${WORK_DIR}/replayed)
  set(players "${settings}")

  tolm(--replay ${WORK_DIR}/run.json --data-dir ${WORK_DIR}/replayed ${report_replayed})
  if(NOT status EQUAL 0 OR NOT output MATCHES "Replay matched: 6 state hashes over 360 frames")
    message(FATAL_ERROR "the replay should match (${status}): ${output}")
  endif()
  # Every field but the wall time, and the analytics events but their
  # clock stamps and random ids.
  file(READ ${WORK_DIR}/recorded.json recorded)
  file(READ ${WORK_DIR}/replayed.json replayed)
  foreach(field outcome level storedLevelAfter gameTime frames kills shots health doorsOpened enemiesSpawned)
    string(JSON a GET "${recorded}" ${field})
    string(JSON b GET "${replayed}" ${field})
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "the reports differ in ${field}: ${a} recorded, ${b} replayed")
    endif()
  endforeach()
  string(JSON shots GET "${recorded}" shots)
  if(shots EQUAL 0)
    message(FATAL_ERROR "the scripted run should shoot: ${recorded}")
  endif()
  string(JSON events LENGTH "${recorded}" analytics)
  string(JSON replayed_events LENGTH "${replayed}" analytics)
  if(NOT events EQUAL replayed_events OR events EQUAL 0)
    message(FATAL_ERROR "the reports have ${events} and ${replayed_events} analytics events")
  endif()
  math(EXPR last "${events} - 1")
  foreach(i RANGE ${last})
    foreach(member event name)
      string(JSON a ERROR_VARIABLE none GET "${recorded}" analytics ${i} ${member})
      string(JSON b ERROR_VARIABLE none GET "${replayed}" analytics ${i} ${member})
      if(NOT a STREQUAL b)
        message(FATAL_ERROR "analytics event ${i} differs in ${member}: ${a} recorded, ${b} replayed")
      endif()
    endforeach()
  endforeach()
  settings_of(${WORK_DIR}/replayed)
  if(NOT settings STREQUAL players)
    message(FATAL_ERROR "the replay changed the player's settings:\n${players}---\n${settings}")
  endif()

  # What a replay restores is checked as the store's own values are: a level
  # below 1 or past any level, or a key it does not restore, is refused with
  # the file and the place, before anything runs.
  file(READ ${WORK_DIR}/run.json run)
  foreach(bad "level;-5" "level;2147483647" "level;\"7\"" "AppVersion;\"9.9\"")
    list(GET bad 0 key)
    list(GET bad 1 value)
    string(JSON edited SET "${run}" settings ${key} ${value})
    file(WRITE ${WORK_DIR}/bad.json "${edited}")
    tolm(--replay ${WORK_DIR}/bad.json --data-dir ${WORK_DIR}/replayed)
    if(NOT status EQUAL 1 OR NOT output MATCHES "bad.json: /settings/${key}: ")
      message(FATAL_ERROR "a replay restoring ${key} = ${value} should be refused (${status}): ${output}")
    endif()
  endforeach()
  # --level would store a level first: with a replay it is refused.
  tolm(--replay ${WORK_DIR}/run.json --level 3 --data-dir ${WORK_DIR}/replayed)
  if(NOT status EQUAL 2 OR NOT output MATCHES "--level and --replay")
    message(FATAL_ERROR "--level with --replay should be refused (${status}): ${output}")
  endif()
  settings_of(${WORK_DIR}/replayed)
  if(NOT settings STREQUAL players)
    message(FATAL_ERROR "a refused replay changed the player's settings:\n${players}---\n${settings}")
  endif()
else()
  file(COPY ${CONTENT}/ DESTINATION ${WORK_DIR}/content)
  set(level ${WORK_DIR}/content/levels/Level01.json)
  file(READ ${level} text)
  string(REPLACE "\"firstSpawnDelay\": 1.5" "\"firstSpawnDelay\": 0.5" changed "${text}")
  if(changed STREQUAL text)
    message(FATAL_ERROR "Level01 no longer has the spawn delay this test changes")
  endif()
  file(WRITE ${level} "${changed}")
  tolm(--replay ${WORK_DIR}/run.json --content ${WORK_DIR}/content --data-dir ${WORK_DIR}/replayed)
  if(status EQUAL 0 OR NOT output MATCHES "is not the recording's"
     OR NOT output MATCHES "Replay drifted at frame [0-9]+: state hash [0-9a-f]+, recorded [0-9a-f]+")
    message(FATAL_ERROR "the replay should report the drift (${status}): ${output}")
  endif()
endif()
