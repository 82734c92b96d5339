# Helpers shared by every CMakeLists.txt.
#
# tolm_library(NAME SOURCES ... DEPS ...) makes a static library: one per
# folder, and one for the game tier. Its public headers are included by path
# from the project root ("engine/core/World.h").
#
# Libraries register reflected classes and start-up hooks from static
# initialisers, which a linker drops from a static archive when nothing else in
# their object file is used. So every program links each of the project's
# libraries it uses, directly or not, exactly once as a whole archive. Both
# helpers link project libraries through CMake's WHOLE_ARCHIVE link feature,
# which carries over to the programs that use them. CMake refuses a library
# linked both with and without the feature: link project libraries only
# through these helpers.

# Project libraries are named after their folder: engine_core for engine/core,
# publisher_internal for publisher/internal; game is the game tier (game/,
# player/, level/ and ui/).
set(TOLM_LIBRARY_PATTERNS "^engine_" "^tools_" "^tolm_" "^(game|publisher)(_|$)")

# The link items for the given libraries: the project's as whole archives,
# the others as given.
function(_tolm_link_items out)
  set(items "")
  foreach(lib ${ARGN})
    set(ours FALSE)
    foreach(pattern ${TOLM_LIBRARY_PATTERNS})
      if(lib MATCHES "${pattern}")
        set(ours TRUE)
      endif()
    endforeach()
    if(ours)
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      list(APPEND items ${lib})
    endif()
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

function(tolm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  _tolm_link_items(deps ${ARG_DEPS})
  target_link_libraries(${name} PUBLIC ${deps})
endfunction()

# tolm_program(NAME SOURCES ... LIBS ...): an executable over project libraries.
#
# The program links its LIBS through one interface target, NAME_libs. CMake
# (before 3.29) keeps a target's own link items in the order given and repeats
# a static library that a later item needs again, and a whole archive linked
# twice defines every symbol twice; the libraries an interface target brings
# come in dependency order, each once.
function(tolm_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  add_library(${name}_libs INTERFACE)
  _tolm_link_items(libs ${ARG_LIBS})
  target_link_libraries(${name}_libs INTERFACE ${libs})
  target_link_libraries(${name} PRIVATE ${name}_libs)
endfunction()
