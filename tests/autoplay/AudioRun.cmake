# The sound of a run, measured with sox: a headless autoplay of level 1
# writes a WAV as long as its game time and audible while it shoots; with
# "sound" and "music" off the file is silent, with "vibration" off no haptic
# plays, and the run itself is the same each time.
#   cmake -DTOLM=<exe> -DCONTENT=<dir> -DWORK_DIR=<dir> -P AudioRun.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
find_program(SOX sox REQUIRED)

# Runs level 1 with the stored settings given as KEY=VALUE; the report and
# the sound land in WORK_DIR/NAME.json and NAME.wav.
function(run name)
  set(data "${WORK_DIR}/${name}-data")
  foreach(setting ${ARGN})
    string(REPLACE "=" ";" kv "${setting}")
    list(GET kv 0 key)
    list(GET kv 1 value)
    execute_process(COMMAND "${TOLM}" prefs --data-dir "${data}" set ${key} --int ${value} RESULT_VARIABLE status
                    OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "prefs set ${key}: exit status ${status}")
    endif()
  endforeach()
  execute_process(COMMAND "${TOLM}" --headless --autoplay --level 1 --seed 1 --seconds 30 --content "${CONTENT}"
                          --data-dir "${data}" --audio-out "${WORK_DIR}/${name}.wav" --report "${WORK_DIR}/${name}.json"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: exit status ${status}\n${err}")
  endif()
  file(READ "${WORK_DIR}/${name}.json" report)
  set(${name}_report "${report}" PARENT_SCOPE)
endfunction()

# sox's statistic (its `stat` line NAME) of FILE, trimmed to [FROM, FROM+LENGTH) seconds when given.
function(sox_stat out file name)
  execute_process(COMMAND "${SOX}" "${file}" -n ${ARGN} stat ERROR_VARIABLE stat RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sox ${file}: exit status ${status}\n${stat}")
  endif()
  string(REGEX MATCH "${name}:[ \t]+([-0-9.e]+)" found "${stat}")
  if(NOT found)
    message(FATAL_ERROR "sox ${file}: no '${name}' in\n${stat}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(field out report key)
  string(JSON value GET "${report}" ${key} ${ARGN})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

run(plain)
field(frames "${plain_report}" frames)
field(shots "${plain_report}" shots)
field(shotSounds "${plain_report}" sounds audio/Shot)
if(NOT shots GREATER 0 OR NOT shotSounds EQUAL shots)
  message(FATAL_ERROR "the report counts ${shots} shots and ${shotSounds} shot sounds:\n${plain_report}")
endif()
sox_stat(length "${WORK_DIR}/plain.wav" "Length \\(seconds\\)")
math(EXPR samples "${frames} * 800")  # 48,000 samples a second, 60 frames a second
execute_process(COMMAND "${SOX}" --i -s "${WORK_DIR}/plain.wav" OUTPUT_VARIABLE wavSamples OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT wavSamples EQUAL samples)
  message(FATAL_ERROR "plain.wav holds ${wavSamples} samples a channel; ${frames} frames of play make ${samples}")
endif()
# From the first press (the autoplay bot presses at once) the gun fires ten times a second.
sox_stat(rms "${WORK_DIR}/plain.wav" "RMS[ \t]+amplitude" trim 2 2)
if(rms LESS 0.01)
  message(FATAL_ERROR "plain.wav is near silent while shooting (RMS ${rms} from 2 s to 4 s)")
endif()

run(muted sound=0 music=0)
sox_stat(peak "${WORK_DIR}/muted.wav" "Maximum[ \t]+amplitude")
if(NOT peak EQUAL 0)
  message(FATAL_ERROR "with sound and music off the file is not silent (peak ${peak})")
endif()

run(still vibration=0)
foreach(kind Success Failure LightImpact MediumImpact)
  field(count "${still_report}" haptics ${kind})
  if(NOT count EQUAL 0)
    message(FATAL_ERROR "with vibration off ${count} ${kind} haptics played:\n${still_report}")
  endif()
endforeach()
field(plainLight "${plain_report}" haptics LightImpact)
if(NOT plainLight EQUAL shots)
  message(FATAL_ERROR "with vibration on, ${plainLight} light haptics for ${shots} shots")
endif()

# The switches change what is heard and felt, never the play.
foreach(key outcome frames kills shots health sounds)
  field(a "${plain_report}" ${key})
  field(b "${muted_report}" ${key})
  field(c "${still_report}" ${key})
  if(NOT a STREQUAL b OR NOT a STREQUAL c)
    message(FATAL_ERROR "${key} differs with the switches off: ${a} / ${b} / ${c}")
  endif()
endforeach()
