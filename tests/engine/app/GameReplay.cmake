# Records a scripted run of the game's first level, then replays it:
#   MODE same     the replay matches, and ends in the same stored settings
#                 and the same report (the wall time and the analytics
#                 events' stamps aside);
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

if(MODE STREQUAL "same")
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
  foreach(dir recorded replayed)
    execute_process(COMMAND ${TOLM} prefs list --data-dir ${WORK_DIR}/${dir} OUTPUT_VARIABLE settings_${dir})
  endforeach()
  if(NOT settings_recorded STREQUAL settings_replayed OR settings_recorded STREQUAL "")
    message(FATAL_ERROR "the stored settings differ:\n${settings_recorded}---\n${settings_replayed}")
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
