# Helpers shared by every folder's CMakeLists.txt.
#
# tolm_library(NAME SOURCES ... DEPS ...) makes one static library per folder.
# Its public headers are included by path from the project root
# ("engine/core/World.h").
#
# Libraries register reflected classes and start-up hooks from static
# initialisers, which a linker drops from a static archive when nothing else in
# their object file is used. So every program links each of the project's
# libraries it uses, directly or not, exactly once as a whole archive
# (tolm_program does this), and the libraries link each other normally.

# Project libraries are named after their folder: engine_core for engine/core,
# publisher_internal for publisher/internal; game is the game tier (game/,
# player/, level/ and ui/).
set(TOLM_LIBRARY_PATTERNS "^engine_" "^tools_" "^tolm_" "^(game|publisher)(_|$)")

function(_tolm_is_ours out dep)
  set(ours FALSE)
  foreach(pattern ${TOLM_LIBRARY_PATTERNS})
    if(dep MATCHES "${pattern}")
      set(ours TRUE)
    endif()
  endforeach()
  set(${out} ${ours} PARENT_SCOPE)
endfunction()

function(tolm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set(ours "")
  foreach(dep ${ARG_DEPS})
    _tolm_is_ours(is ${dep})
    if(is)
      list(APPEND ours ${dep})
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY TOLM_DEPS "${ours}")
endfunction()

# The project libraries reachable from the given ones, each once.
function(_tolm_closure out)
  set(seen "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    _tolm_is_ours(is ${lib})
    if(NOT is OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_property(deps TARGET ${lib} PROPERTY TOLM_DEPS)
    list(APPEND todo ${deps})
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# tolm_program(NAME SOURCES ... LIBS ...): an executable over project libraries.
function(tolm_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _tolm_closure(ours ${ARG_LIBS})
  set(whole "")
  foreach(lib ${ours})
    list(APPEND whole "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive ${ARG_LIBS})
  if(ours)
    add_dependencies(${name} ${ours})
  endif()
endfunction()
