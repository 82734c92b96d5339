# Runs `tolm balance` for two levels and two seeds and checks the shape of
# what it writes: the Markdown table, the JSON per level with each run, and
# a PNG chart of the documented size.
#   cmake -DTOLM=<exe> -DCONTENT=<dir> -DOUT=<dir> -P BalanceReportCheck.cmake

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOLM}" --content "${CONTENT}" balance --levels 1-2 --runs 2 --seconds 60 --out "${OUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tolm balance exited with ${status}:\n${output}\n${errors}")
endif()
foreach(file balance.md balance.json balance.png)
  if(NOT EXISTS "${OUT}/${file}")
    message(FATAL_ERROR "tolm balance wrote no ${file} in ${OUT}")
  endif()
endforeach()

# The table: its header, then one row a level with both runs counted.
file(STRINGS "${OUT}/balance.md" lines)
set(header "| Level | Runs | Win rate | Median time to win | Worst time to win | Median kills | Median damage taken | Timeouts | Defeats | Failed |")
list(FIND lines "${header}" at)
if(at LESS 0)
  message(FATAL_ERROR "balance.md has no table header:\n${lines}")
endif()
set(rows "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\| ([0-9]+) \\| ([0-9]+) \\|")
    list(APPEND rows "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT rows STREQUAL "1:2;2:2")
  message(FATAL_ERROR "balance.md rows (level:runs) are '${rows}', expected '1:2;2:2'")
endif()

# The JSON: two levels, two results each, outcomes that add up.
file(READ "${OUT}/balance.json" json)
string(JSON count LENGTH "${json}" levels)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "balance.json has ${count} levels, expected 2")
endif()
foreach(i 0 1)
  math(EXPR expected "${i} + 1")
  string(JSON level GET "${json}" levels ${i} level)
  string(JSON results LENGTH "${json}" levels ${i} results)
  string(JSON victories GET "${json}" levels ${i} victories)
  string(JSON defeats GET "${json}" levels ${i} defeats)
  string(JSON timeouts GET "${json}" levels ${i} timeouts)
  string(JSON failed GET "${json}" levels ${i} failed)
  math(EXPR sum "${victories} + ${defeats} + ${timeouts} + ${failed}")
  if(NOT level EQUAL expected OR NOT results EQUAL 2 OR NOT sum EQUAL 2 OR NOT failed EQUAL 0)
    message(FATAL_ERROR "balance.json level ${i}: level ${level}, ${results} results, outcomes adding to ${sum}, "
                        "${failed} failed")
  endif()
  foreach(r 0 1)
    string(JSON outcome GET "${json}" levels ${i} results ${r} outcome)
    string(JSON seed GET "${json}" levels ${i} results ${r} seed)
    math(EXPR expectedSeed "${r} + 1")
    if(NOT outcome MATCHES "^(victory|defeat|timeout)$" OR NOT seed EQUAL expectedSeed)
      message(FATAL_ERROR "balance.json level ${level} run ${r}: seed ${seed}, outcome '${outcome}'")
    endif()
  endforeach()
endforeach()

# The chart: a PNG whose header gives 960 × 540.
file(READ "${OUT}/balance.png" head HEX LIMIT 24)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452000003c00000021c$")
  message(FATAL_ERROR "balance.png is not a 960x540 PNG (header ${head})")
endif()
