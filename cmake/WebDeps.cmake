# The libraries of the browser build, under the targets the desktop build
# finds on the system: SDL2, Bullet, SQLite and FreeType built for
# WebAssembly by scripts/web into TOLM_WEB_DEPS/prefix, and the header-only
# libraries (glm, nlohmann-json, CLI11, stb) from Debian's packages, each
# linked alone into TOLM_WEB_DEPS/headers.

set(TOLM_WEB_DEPS "" CACHE PATH "The dependency cache scripts/web builds (build-web/deps)")
if(NOT IS_DIRECTORY "${TOLM_WEB_DEPS}/prefix")
  message(FATAL_ERROR "TOLM_WEB_DEPS (${TOLM_WEB_DEPS}) holds no built libraries: build with scripts/web build")
endif()
set(web_prefix "${TOLM_WEB_DEPS}/prefix")
set(web_headers "${TOLM_WEB_DEPS}/headers")

# The code throws and catches C++ exceptions (emscripten leaves catching
# out unless asked), and its coroutines hand over by tail calls (which every
# browser with WebGL2 we aim at runs); cmake/web/include fills in the parts
# of the C++20 library emscripten 3.1.6 lacks (<coroutine>, bit_cast, the
# floating-point charconv).
add_compile_options(-fexceptions -mtail-call)
# Clang (the desktop builds with GCC) warns of what GCC does not look for:
# an unused private field, and the Coroutines TS the shim above maps.
add_compile_options(-Wno-unused-private-field -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/include)

function(tolm_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                             INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
endfunction()

# Imported targets' include directories are system ones: their warnings
# never fail -Werror.
tolm_web_library(glm::glm INCLUDES ${web_headers})
tolm_web_library(CLI11::CLI11 INCLUDES ${web_headers})
tolm_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_headers})
tolm_web_library(SQLite::SQLite3 INCLUDES ${web_prefix}/include LIBS ${web_prefix}/lib/libsqlite3.a)
tolm_web_library(SDL2::SDL2 INCLUDES ${web_prefix}/include/SDL2 LIBS ${web_prefix}/lib/libSDL2.a)
tolm_web_library(Freetype::Freetype INCLUDES ${web_prefix}/include/freetype2 LIBS ${web_prefix}/lib/libfreetype.a)
add_library(bullet_physics INTERFACE)
target_include_directories(bullet_physics SYSTEM INTERFACE ${web_prefix}/include/bullet)
target_link_libraries(bullet_physics INTERFACE ${web_prefix}/lib/libBulletDynamics.a
                      ${web_prefix}/lib/libBulletCollision.a ${web_prefix}/lib/libLinearMath.a)
# OpenGL: WebGL2 through emscripten's GLES 3.0 headers, which need no
# loader; the target keeps the desktop's name so the render library links
# the same on both.
add_library(web_gl INTERFACE)
target_link_options(web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EPOXY ALIAS web_gl)
# stb: Debian's libstb holds the implementations the desktop links; here
# they are compiled from the same headers.
add_library(web_stb STATIC ${PROJECT_SOURCE_DIR}/cmake/web/StbImplementation.cpp)
target_include_directories(web_stb SYSTEM PUBLIC ${web_headers}/stb)
target_compile_options(web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS web_stb)
# CMake knows no whole-archive linking for emscripten; wasm-ld takes the
# same flags as the desktop's linker (see cmake/Tolm.cmake for why).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
