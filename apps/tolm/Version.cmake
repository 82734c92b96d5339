# Writes the definition of VersionText() (Version.h) into OUTPUT, rewriting
# it only when the text changes so that an unchanged commit rebuilds nothing.
#   cmake -DSOURCE_DIR=<project root> -DVERSION=<x.y.z> -DOUTPUT=<file.cpp> -P Version.cmake

set(text "tolm ${VERSION}")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD RESULT_VARIABLE status
                  OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" diff-index --quiet HEAD -- RESULT_VARIABLE changed
                    OUTPUT_QUIET ERROR_QUIET)
    if(changed EQUAL 0)
      string(APPEND text " (commit ${commit})")
    else()
      string(APPEND text " (commit ${commit}, with local changes)")
    endif()
  endif()
endif()

set(source "// Written by apps/tolm/Version.cmake at build time.
#include \"apps/tolm/Version.h\"

std::string_view VersionText() { return \"${text}\"; }
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
  file(WRITE "${OUTPUT}" "${source}")
endif()
