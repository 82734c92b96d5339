#pragma once
// The OpenGL entry points the renderer calls: libepoxy's on the desktop
// (OpenGL 3.3 core), emscripten's GLES 3.0 headers in the browser build
// (WebGL2), which need no loader. Only the calls both offer are used.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
