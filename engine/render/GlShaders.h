#pragma once
// The OpenGL backend's shaders, written in what both GLSL 3.30 core (the
// desktop) and GLSL ES 3.00 (WebGL2, the browser build) take; each starts
// with the build's version line, TOLM_GLSL_VERSION. Kept in a header of their
// own so that the render benchmark's hand-written loop draws with exactly the
// same programs.
//
// Meshes: lit by an ambient colour and up to four directional lights
// (Lambert), or at full colour when u_lit is 0; the base map is sampled at
// uv × st.xy + st.zw and tinted by u_color. Lines: coloured triangles.
// Particles: camera-facing quads, one instance each, drawn as soft discs.

namespace engine::gl_shaders {

// The version lines of the desktop and of the browser (where precision
// must be said); TOLM_GLSL_VERSION is this build's.
#define TOLM_GLSL_DESKTOP "#version 330 core\n"
#define TOLM_GLSL_BROWSER "#version 300 es\nprecision highp float;\nprecision highp int;\n"
#ifdef __EMSCRIPTEN__
#define TOLM_GLSL_VERSION TOLM_GLSL_BROWSER
#else
#define TOLM_GLSL_VERSION TOLM_GLSL_DESKTOP
#endif

inline constexpr const char* kMeshVertex = TOLM_GLSL_VERSION R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform vec4 u_st;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
    v_normal = transpose(inverse(mat3(u_model))) * a_normal;
    v_uv = a_uv * u_st.xy + u_st.zw;
}
)";

inline constexpr const char* kMeshFragment = TOLM_GLSL_VERSION R"(
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_baseMap;
uniform vec4 u_color;
uniform int u_lit;
uniform vec3 u_ambient;
uniform int u_lightCount;
uniform vec3 u_lightDirection[4];
uniform vec3 u_lightColor[4];
out vec4 o_color;
void main() {
    vec4 base = texture(u_baseMap, v_uv) * u_color;
    vec3 light = vec3(1.0);
    if (u_lit != 0) {
        vec3 n = normalize(v_normal);
        light = u_ambient;
        for (int i = 0; i < u_lightCount; ++i)
            light += u_lightColor[i] * max(dot(n, -u_lightDirection[i]), 0.0);
    }
    o_color = vec4(base.rgb * light, base.a);
}
)";

inline constexpr const char* kLineVertex = TOLM_GLSL_VERSION R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec4 v_color;
void main() {
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
    v_color = a_color;
}
)";

inline constexpr const char* kLineFragment = TOLM_GLSL_VERSION R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

inline constexpr const char* kParticleVertex = TOLM_GLSL_VERSION R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
out vec4 v_color;
out vec2 v_corner;
void main() {
    vec3 p = a_centerSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_centerSize.w;
    gl_Position = u_viewProjection * vec4(p, 1.0);
    v_color = a_color;
    v_corner = a_corner * 2.0;
}
)";

inline constexpr const char* kParticleFragment = TOLM_GLSL_VERSION R"(
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main() {
    float r = length(v_corner);
    if (r > 1.0) discard;
    o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.6, 1.0, r)));
}
)";

// UI: positions in pixels mapped to clip space by u_screen (width,
// height); vertex colour (straight alpha) times the texel. With u_alphaCut
// set, fragments whose alpha is at most one half are dropped (stencil masks).
inline constexpr const char* kUiVertex = TOLM_GLSL_VERSION R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

inline constexpr const char* kUiFragment = TOLM_GLSL_VERSION R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_baseMap;
uniform int u_alphaCut;
out vec4 o_color;
void main() {
    vec4 c = v_color * texture(u_baseMap, v_uv);
    if (u_alphaCut != 0 && c.a <= 0.5) discard;
    o_color = c;
}
)";

}  // namespace engine::gl_shaders
