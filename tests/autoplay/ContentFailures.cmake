# Content that fails to load ends a run as failed: exit status 1 with the
# reason on standard error naming the file, a report of outcome "error", and
# a balance run counted under Failed. Each case would otherwise run its
# frames (or 300 s of game time) on an empty scene and pass for a timeout.
#   cmake -DTOLM=<exe> -DCONTENT=<dir> -DWORK_DIR=<dir> -P ContentFailures.cmake

cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The shipped content with level 1's template cut in half.
set(cut "${WORK_DIR}/cut")
file(COPY "${CONTENT}/" DESTINATION "${cut}")
file(READ "${cut}/levels/Level01.json" level)
string(LENGTH "${level}" length)
math(EXPR half "${length} / 2")
string(SUBSTRING "${level}" 0 ${half} level)
file(WRITE "${cut}/levels/Level01.json" "${level}")
# Content without a build list.
file(MAKE_DIRECTORY "${WORK_DIR}/bare")
# Content whose first scene holds no game.
set(nogame "${WORK_DIR}/nogame")
file(COPY "${CONTENT}/" DESTINATION "${nogame}")
file(WRITE "${nogame}/scenes/Main.json" "{\"kind\": \"scene\", \"name\": \"Main\", \"roots\": [{\"name\": \"Alone\"}]}\n")
# A stored level 0: index −1, which the level sequence has no record for.
set(level0 "${WORK_DIR}/level0-data")
execute_process(COMMAND "${TOLM}" --data-dir "${level0}" prefs set level --int 0 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not store level 0: ${status}")
endif()

# name | content | data dir | what stderr names
set(cases
    "cut level|${cut}|${WORK_DIR}/cut-data|levels/Level01.json: /: not valid JSON"
    "no build list|${WORK_DIR}/bare|${WORK_DIR}/bare-data|settings/build.json: /: no scene to start with"
    "no game|${nogame}|${WORK_DIR}/nogame-data|scenes/Main.json: /: the first scene holds no GameController"
    "stored level 0|${CONTENT}|${level0}|the level did not load: .*no level record for index -1")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 what)
  list(GET fields 1 content)
  list(GET fields 2 data)
  list(GET fields 3 expected)
  foreach(run "--frames;60" "--autoplay;--report;${WORK_DIR}/report.json")
    file(REMOVE "${WORK_DIR}/report.json")
    execute_process(COMMAND "${TOLM}" --headless ${run} --content "${content}" --data-dir "${data}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
    if(NOT status EQUAL 1 OR NOT errors MATCHES "${expected}")
      message(FATAL_ERROR "${what}, ${run}: exit status ${status}, expected 1 and '${expected}' on stderr:\n"
                          "${output}\n${errors}")
    endif()
    if(run MATCHES "--report")
      file(READ "${WORK_DIR}/report.json" report)
      string(JSON outcome GET "${report}" outcome)
      string(JSON why GET "${report}" error)
      if(NOT outcome STREQUAL "error" OR NOT why MATCHES "${expected}")
        message(FATAL_ERROR "${what}: the report has outcome '${outcome}' and error '${why}'")
      endif()
    endif()
  endforeach()
endforeach()

# Balance counts such runs as failed, in balance.json and by its status.
execute_process(COMMAND "${TOLM}" --content "${cut}" balance --levels 1 --runs 2 --out "${WORK_DIR}/balance"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 1 OR NOT errors MATCHES "levels/Level01.json")
  message(FATAL_ERROR "balance over the cut level: exit status ${status}:\n${output}\n${errors}")
endif()
file(READ "${WORK_DIR}/balance/balance.json" json)
string(JSON failed GET "${json}" levels 0 failed)
string(JSON timeouts GET "${json}" levels 0 timeouts)
if(NOT failed EQUAL 2 OR NOT timeouts EQUAL 0)
  message(FATAL_ERROR "balance over the cut level: ${failed} failed, ${timeouts} timeouts, expected 2 and 0")
endif()
