/*
 * Runs the game's drawing device on OpenGL. Draws are queued into one vertex and index batch and
 * sent in a single call when the primitive, texture or vertex kind changes or the batch fills, and
 * every state setter flushes first so queued drawing keeps the state it was queued under. Frames
 * go into an off-screen buffer whose rows are kept from the top (multisampled, with a resolved
 * copy, when anti-aliasing is on), and presenting copies them into the window turned over; when
 * the window matches the draw area exactly, frames go straight into the window and the off-screen
 * buffer is released. Shader variants are compiled per combination of flags on first use and keep
 * their own uniforms, refreshed through a stamp that matrix, light, fog and viewport changes
 * advance. CreateDevice must succeed first: most methods do nothing until it has.
 */
#include "graphics/Graphics_Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Util.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Window.h"

namespace {
// Largest batch, in vertices and in indices: 2 048 sprites a call. Larger
// batches save no measurable time (a call costs the driver a few microseconds)
// but hold their size twice, in this queue and in the driver's copy.
constexpr size_t BATCH_VERTICES = 8192, BATCH_INDICES = 12288;

// The shaders come in variants, one per combination of the flags below, each
// compiled with its flags as constants: the common case (a texture modulated
// by the vertex colour, no alpha test, no fog) then costs the software
// rasteriser only a texture read and a multiply per pixel, without branches
// or a discard.
const char* VERTEX_SHADER = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
// 2D vertices have no normal: the attribute then reads (0, 0, 0), which
// lighting leaves with the ambient light alone.
layout(location = 3) in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat4 u_modelview;
uniform vec2 u_pixel;
#if SMOOTH
out vec4 v_colour;
#else
flat out vec4 v_colour;
#endif
#if TEXTURED
out vec2 v_uv;
#endif
#if FOG
out float v_depth;
#endif
#if LIGHTING
uniform mat4 u_world;
uniform mat3 u_normalMatrix;
uniform vec3 u_ambient;
uniform int u_lightCount;
uniform vec4 u_lightVec[8];   // w 0: direction towards the light; w 1: position
uniform vec3 u_lightColour[8];
uniform vec2 u_lightRange[8]; // range, linear attenuation

// The fixed lighting of the game's device: the vertex colour is the diffuse
// colour, the material's ambient is white, and nothing is specular.
vec4 Lit(vec4 colour) {
  vec3 wp = (u_world * vec4(a_pos, 1.0)).xyz;
  vec3 n = u_normalMatrix * a_normal;
  float len = length(n);
  n = len > 0.0 ? n / len : vec3(0.0);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < u_lightCount; ++i) {
    vec3 L = u_lightVec[i].xyz;
    float att = 1.0;
    if (u_lightVec[i].w != 0.0) {
      vec3 d = u_lightVec[i].xyz - wp;
      float dist = length(d);
      if (dist > u_lightRange[i].x) continue;
      L = dist > 0.0 ? d / dist : vec3(0.0);
      att = 1.0 / (1.0 + u_lightRange[i].y * dist);
    }
    sum += att * max(dot(n, L), 0.0) * u_lightColour[i];
  }
  return vec4(clamp(u_ambient + sum * colour.rgb, 0.0, 1.0), colour.a);
}
#endif
void main() {
  vec4 p = u_mvp * vec4(a_pos, 1.0);
  // Rows are stored from the top, as the game sees them, so that edges that
  // fall exactly on pixel centres are filled by the same rule.
  p.y = -p.y;
  // The game's pixel centres lie on whole coordinates; ours lie on halves.
  p.xy += u_pixel * p.w;
  // Its depth range is 0..1; ours is -1..1.
  p.z = 2.0 * p.z - p.w;
  gl_Position = p;
#if LIGHTING
  v_colour = Lit(a_colour);
#else
  v_colour = a_colour;
#endif
#if TEXTURED
  v_uv = a_uv;
#endif
#if FOG
  v_depth = (u_modelview * vec4(a_pos, 1.0)).z;
#endif
}
)";

// Fog mixes toward the fog colour by f = (end - depth) / (end - start), clamped to 0..1: with
// start 100 and end 300, a fragment at view depth 200 gets f 0.5, half its own colour and half
// fog. When end is not above start, fragments in front of end keep their colour and the rest take
// the fog colour whole.
const char* FRAGMENT_SHADER = R"(
#if SMOOTH
in vec4 v_colour;
#else
flat in vec4 v_colour;
#endif
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
#if FOG
in float v_depth;
uniform vec3 u_fogColour;
uniform vec2 u_fogRange;
#endif
out vec4 o_colour;
void main() {
#if TEXTURED
  vec4 texel = texture(u_tex, v_uv);
#else
  // A stage without a texture reads as opaque white.
  vec4 texel = vec4(1.0);
#endif
#if MODULATE
  vec4 c = texel * v_colour;
#else
  vec4 c = texel;
#endif
#if ALPHA_TEST
  if (c.a <= 0.0) discard;
#endif
#if FOG
  float span = u_fogRange.y - u_fogRange.x;
  float f = span > 0.0 ? clamp((u_fogRange.y - v_depth) / span, 0.0, 1.0) : (v_depth < u_fogRange.y ? 1.0 : 0.0);
  c.rgb = mix(u_fogColour, c.rgb, f);
#endif
  o_colour = c;
}
)";

// The text before a shader's body: version and the variant's flags.
std::string VariantHeader(unsigned key) {
  // #version must open the source, which is why this header is passed in front of the body.
  std::string h = "#version 330 core\n";
  // Each flag is defined 0 or 1 from one bit of the key, in the order of these names: key 7 sets
  // TEXTURED, MODULATE and SMOOTH and clears the other three. The key reaches here from ShadeKey
  // through Program, so the SHADE_ flags must take the same bits in the same order.
  const char* names[] = {"TEXTURED", "MODULATE", "SMOOTH", "ALPHA_TEST", "FOG", "LIGHTING"};
  for (unsigned bit = 0; bit < 6; ++bit)
    h += std::string("#define ") + names[bit] + ((key >> bit & 1) ? " 1\n" : " 0\n");
  return h;
}

// Maps the game's blend constants to GL factors; source tells which side of the blend asks, which
// matters only for the two combined settings and the fallback. For example BLEND_BOTHINVSRCALPHA
// gives one minus source alpha as the source factor and source alpha as the destination factor.
GLenum BlendFactor(int factor, bool source) {
  switch (factor) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case BLEND_BOTHSRCALPHA: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_BOTHINVSRCALPHA: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    // Values outside the set fall back to the device's own defaults.
    default: return source ? GL_ONE : GL_ZERO;
  }
}

// Attribute layout of R3DVertex for the buffer bound to GL_ARRAY_BUFFER.
void Point3DAttributes() {
  // Locations match the layout qualifiers of the vertex shader: 0 position, 1 colour, 2 texture
  // coordinates, 3 normal. The offsets refer to whatever buffer is bound to GL_ARRAY_BUFFER at the
  // time of the call, so that buffer must be bound first.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(R3DVertex),
                        reinterpret_cast<void*>(offsetof(R3DVertex, x)));
  glEnableVertexAttribArray(1);
  // Size GL_BGRA with normalisation on reads the four colour bytes in B, G, R, A order and scales
  // each to 0..1, so a colour stored 0xAARRGGBB reaches the shader as red, green, blue, alpha.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(R3DVertex),
                        reinterpret_cast<void*>(offsetof(R3DVertex, colour)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(R3DVertex),
                        reinterpret_cast<void*>(offsetof(R3DVertex, u)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(R3DVertex),
                        reinterpret_cast<void*>(offsetof(R3DVertex, nx)));
}

// Returns 0 on failure, after printing the driver's log, cut to what fits in 1024 bytes, to
// standard error. The header and body go in as two strings, which GL joins in order.
GLuint Compile(GLenum type, const std::string& header, const char* body) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {header.c_str(), body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

// Turns a game colour, red in the low byte, into 0xAARRGGBB by swapping the red and blue bytes and
// adding alpha scaled to 0..255 and clamped: colour 0x0000FF with alpha 1.0 gives 0xFFFF0000,
// opaque red.
uint32_t DeviceColour(int colour, double alpha) {
  uint32_t a = static_cast<uint32_t>(RoundInt(std::clamp(alpha * 255.0, 0.0, 255.0)));
  uint32_t c = static_cast<uint32_t>(colour);
  return a << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

namespace {
// The window can stand in for the off-screen buffer when its buffer is the
// same: 8 bits a channel and no alpha (destination alpha then reads as 1),
// 24-bit depth with stencil; and GL must be able to turn rows over on the way
// in (clip control).
bool WindowLikeScreenBuffer() {
  // epoxy_gl_version reports major * 10 + minor, so 45 means OpenGL 4.5, where clip control is
  // core; older contexts need the extension.
  if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) return false;
  // Binding 0 makes the queries below describe the window's own buffer rather than an off-screen
  // one.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint red = 0, alpha = -1, depth = 0, stencil = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  // A rejected query raises an error and leaves its value as it was; alpha starts at -1 so an
  // unanswered query fails the check below. The loop then empties the error queue so later error
  // checks see only their own errors.
  bool ok = glGetError() == GL_NO_ERROR;
  while (glGetError() != GL_NO_ERROR) {}
  return ok && red == 8 && alpha == 0 && depth == 24 && stencil == 8;
}
}  // namespace

// One device for the whole program, made on first use; its GL objects come only with CreateDevice.
CGraphicsDevice& Device() {
  static CGraphicsDevice device;
  return device;
}

CGraphicsDevice::~CGraphicsDevice() = default;

// Replaces any screen buffer with a new one of d_bufW by d_bufH. With samples 0 one framebuffer is
// also its own resolve target; any other count adds a single-sampled copy for ResolveScreen to
// blit into. depth16 trades the 24-bit depth and stencil buffer for a 16-bit depth one without
// stencil. On failure everything made here is deleted and false returned.
bool CGraphicsDevice::CreateScreenBuffer(int samples, bool depth16) {
  DestroyScreenBuffer();
  // Errors left by earlier calls are drained so the check at the end reflects only this
  // construction, such as a size the driver cannot store.
  while (glGetError() != GL_NO_ERROR) {}
  d_samples = samples;
  glGenFramebuffers(1, &d_fbo);
  glGenRenderbuffers(1, &d_colour);
  glGenRenderbuffers(1, &d_depth);
  glBindFramebuffer(GL_FRAMEBUFFER, d_fbo);
  // No alpha channel: the desktop's back buffer has none, so destination
  // alpha reads as 1 on the screen, as it does on the game's own platform.
  glBindRenderbuffer(GL_RENDERBUFFER, d_colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, d_bufW, d_bufH);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, d_depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                                   d_bufW, d_bufH);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                            GL_RENDERBUFFER, d_depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && samples > 0) {
    glGenFramebuffers(1, &d_resolveFbo);
    glGenRenderbuffers(1, &d_resolveColour);
    glBindFramebuffer(GL_FRAMEBUFFER, d_resolveFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, d_resolveColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, d_bufW, d_bufH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d_resolveColour);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  } else {
    // Aliasing the resolve framebuffer to the main one lets presenting and reading use
    // d_resolveFbo whatever the sample count; DestroyScreenBuffer skips it when the two are equal,
    // so it is deleted once.
    d_resolveFbo = d_fbo;
  }
  ok = ok && glGetError() == GL_NO_ERROR;
  if (!ok) DestroyScreenBuffer();
  // After a failure d_fbo is 0 here, so the window's framebuffer ends up bound.
  glBindFramebuffer(GL_FRAMEBUFFER, d_fbo);
  return ok;
}

// Only grows: each side becomes the larger of the old and the asked size, so a 640x480 buffer
// asked for 800x400 becomes 800x480. Flushing and resolving first put all drawing so far into the
// picture that is copied across.
void CGraphicsDevice::GrowScreenBuffer(int width, int height) {
  if (width <= d_bufW && height <= d_bufH) return;
  Flush();
  ResolveScreen();
  // The old names wait in locals and the members are zeroed, so the DestroyScreenBuffer inside
  // CreateScreenBuffer leaves the old buffer alone while the new one is made.
  unsigned fbo = d_fbo, colour = d_colour, depth = d_depth, resolveFbo = d_resolveFbo,
           resolveColour = d_resolveColour;
  int oldW = d_bufW, oldH = d_bufH;
  d_fbo = d_colour = d_depth = d_resolveFbo = d_resolveColour = 0;  // kept until the picture is over
  d_bufW = std::max(width, oldW);
  d_bufH = std::max(height, oldH);
  // The 24-bit depth and stencil form is tried before the 16-bit depth form.
  if (CreateScreenBuffer(d_samples, false) || CreateScreenBuffer(d_samples, true)) {
    // The picture goes along; depth is cleared at the start of every 3D frame.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d_resolveFbo);
    // With anti-aliasing only the resolved copy gets it: nothing can be
    // copied into a multisampled buffer.
    glBlitFramebuffer(0, 0, oldW, oldH, 0, 0, oldW, oldH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    // The swaps put the old names in the members, for deletion, and the new ones in the locals,
    // which are then copied back.
    std::swap(fbo, d_fbo);
    std::swap(colour, d_colour);
    std::swap(depth, d_depth);
    std::swap(resolveFbo, d_resolveFbo);
    std::swap(resolveColour, d_resolveColour);
    DestroyScreenBuffer();  // the old one, now in the members
    d_fbo = fbo, d_colour = colour, d_depth = depth, d_resolveFbo = resolveFbo, d_resolveColour = resolveColour;
  } else {
    // No room for a larger one: drawing beyond the old buffer is lost.
    d_fbo = fbo, d_colour = colour, d_depth = depth, d_resolveFbo = resolveFbo, d_resolveColour = resolveColour;
    // d_samples was only set again to the same count by the failed attempts, so restoring the size
    // fully describes the kept buffer.
    d_bufW = oldW;
    d_bufH = oldH;
  }
  // The blits and buffer creation changed the framebuffer bindings; this binds the current target
  // and its viewport again.
  BindTarget();
}

// Zero names are skipped, so calling this with nothing made, or twice in a row, deletes nothing.
void CGraphicsDevice::DestroyScreenBuffer() {
  if (d_resolveFbo && d_resolveFbo != d_fbo) glDeleteFramebuffers(1, &d_resolveFbo);
  if (d_resolveColour) glDeleteRenderbuffers(1, &d_resolveColour);
  if (d_fbo) glDeleteFramebuffers(1, &d_fbo);
  if (d_colour) glDeleteRenderbuffers(1, &d_colour);
  if (d_depth) glDeleteRenderbuffers(1, &d_depth);
  d_fbo = d_colour = d_depth = d_resolveFbo = d_resolveColour = 0;
}

// Looks the variant up by key in d_programs, compiling and linking it on first use. A failed build
// is remembered in failed so later draws with that key get null at once instead of compiling
// again; DropPrograms clears the mark. Shader objects are deleted after linking, as the linked
// program no longer needs them.
CGraphicsDevice::RProgram* CGraphicsDevice::Program(unsigned key) {
  RProgram& p = d_programs[key];
  if (p.name) return &p;
  if (p.failed) return nullptr;
  std::string header = VariantHeader(key);
  GLuint vs = Compile(GL_VERTEX_SHADER, header, VERTEX_SHADER);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header, FRAGMENT_SHADER);
  GLint ok = 0;
  if (vs && fs) {
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!ok) {
    if (p.name) glDeleteProgram(p.name);
    p = RProgram{};
    p.failed = true;
    return nullptr;
  }
  // A uniform a variant lacks, such as u_fogRange without FOG, gets location -1, which glUniform
  // calls ignore; that lets UseProgram set every uniform on every variant.
  p.u_mvp = glGetUniformLocation(p.name, "u_mvp");
  p.u_modelview = glGetUniformLocation(p.name, "u_modelview");
  p.u_pixel = glGetUniformLocation(p.name, "u_pixel");
  p.u_fogColour = glGetUniformLocation(p.name, "u_fogColour");
  p.u_fogRange = glGetUniformLocation(p.name, "u_fogRange");
  p.u_world = glGetUniformLocation(p.name, "u_world");
  p.u_normalMatrix = glGetUniformLocation(p.name, "u_normalMatrix");
  p.u_ambient = glGetUniformLocation(p.name, "u_ambient");
  p.u_lightCount = glGetUniformLocation(p.name, "u_lightCount");
  p.u_lightVec = glGetUniformLocation(p.name, "u_lightVec");
  p.u_lightColour = glGetUniformLocation(p.name, "u_lightColour");
  p.u_lightRange = glGetUniformLocation(p.name, "u_lightRange");
  p.stamp = 0;
  return &p;
}

// Empties every slot, failed marks included, so variants are built again on next use; clearing
// d_programInUse makes UseProgram call glUseProgram again.
void CGraphicsDevice::DropPrograms() {
  for (RProgram& p : d_programs)
    if (p.name) glDeleteProgram(p.name);
  for (RProgram& p : d_programs) p = RProgram{};
  d_programInUse = nullptr;
}

// Builds the key from the state a batch goes out with: the batch's own texture and the settings at
// the time of the flush. Alpha test goes only with 3D drawing and hidden surfaces, the same
// condition that turns the depth test on.
unsigned CGraphicsDevice::ShadeKey() const {
  unsigned key = 0;
  if (d_batchTexture != 0) key |= SHADE_TEXTURED;
  if (d_settings.textureBlending) key |= SHADE_MODULATE;
  if (d_settings.smoothShading) key |= SHADE_SMOOTH;
  if (d_3d && d_settings.hiddenSurface) key |= SHADE_ALPHA_TEST;
  if (d_settings.fog) key |= SHADE_FOG;
  if (d_settings.lighting) key |= SHADE_LIGHTING;
  return key;
}

// Returns false, and the caller draws nothing, when the variant cannot be built.
bool CGraphicsDevice::UseProgram(unsigned key) {
  RProgram* p = Program(key);
  if (!p) return false;
  if (p != d_programInUse) {
    glUseProgram(p->name);
    d_programInUse = p;
  }
  // Each program keeps its own uniforms: bring them up to date only when
  // they changed since it last drew.
  if (p->stamp != d_uniformStamp) {
    glUniformMatrix4fv(p->u_mvp, 1, GL_FALSE, glm::value_ptr(d_mvp));
    glUniformMatrix4fv(p->u_modelview, 1, GL_FALSE, glm::value_ptr(d_modelview));
    glUniform2f(p->u_pixel, d_pixel[0], d_pixel[1]);
    glUniform3f(p->u_fogColour, d_fogColour[0], d_fogColour[1], d_fogColour[2]);
    glUniform2f(p->u_fogRange, d_fogRange[0], d_fogRange[1]);
    // Only lighting variants have u_world, so its location decides whether the lighting uniforms
    // go up; all MAX_ACTIVE_LIGHTS slots are sent, and the shader reads only the first
    // u_lightCount.
    if (p->u_world >= 0) {
      glUniformMatrix4fv(p->u_world, 1, GL_FALSE, glm::value_ptr(d_world));
      // The shader takes the normal matrix as 3x3: the upper-left part of the stored 4x4.
      glm::mat3 normal(d_worldNormal);
      glUniformMatrix3fv(p->u_normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
      glUniform3fv(p->u_ambient, 1, d_ambient);
      glUniform1i(p->u_lightCount, d_lightCount);
      glUniform4fv(p->u_lightVec, MAX_ACTIVE_LIGHTS, d_lightVec);
      glUniform3fv(p->u_lightColour, MAX_ACTIVE_LIGHTS, d_lightColour);
      glUniform2fv(p->u_lightRange, MAX_ACTIVE_LIGHTS, d_lightRange);
    }
    p->stamp = d_uniformStamp;
  }
  return true;
}

// Drops all variants and builds the two required ones before any buffer or vertex array is made,
// so a failure here leaves nothing to delete.
bool CGraphicsDevice::BuildShader() {
  DropPrograms();
  // The common variant and the most general one must build, or nothing can
  // be drawn as the game means it.
  if (!Program(SHADE_TEXTURED | SHADE_MODULATE | SHADE_SMOOTH) || !Program(SHADE_VARIANTS - 1)) {
    DropPrograms();
    return false;
  }

  // The 2D and 3D vertex arrays share one vertex buffer and one index buffer, refilled by every
  // Flush; only the attribute layout differs.
  glGenVertexArrays(1, &d_vao);
  glBindVertexArray(d_vao);
  glGenBuffers(1, &d_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, d_vbo);
  glGenBuffers(1, &d_ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d_ibo);  // part of the vertex array's state
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RVertex), reinterpret_cast<void*>(offsetof(RVertex, x)));
  // The colour is stored 0xAARRGGBB: bytes B, G, R, A in memory.
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RVertex),
                        reinterpret_cast<void*>(offsetof(RVertex, colour)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RVertex), reinterpret_cast<void*>(offsetof(RVertex, u)));
  // 2D vertices leave attribute 3 disabled, so the shader reads its current value, set here to a
  // zero normal.
  glVertexAttrib3f(3, 0, 0, 0);

  glGenVertexArrays(1, &d_vao3);
  glBindVertexArray(d_vao3);
  // The element buffer binding belongs to each vertex array, so d_vao3 needs its own binding of
  // the same index buffer.
  glBindBuffer(GL_ARRAY_BUFFER, d_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d_ibo);
  Point3DAttributes();
  // d_vaoKept gets its attributes at each DrawVertexBuffer, since the buffer it reads changes with
  // each kept mesh.
  glGenVertexArrays(1, &d_vaoKept);
  glBindVertexArray(d_vao);
  // A sampler bound to unit 0 overrides the filtering and wrapping stored in any texture, so
  // ApplySampler's settings hold for every texture drawn.
  glGenSamplers(1, &d_sampler);
  glBindSampler(0, d_sampler);
  return true;
}

// The GL context must exist before the window's buffer is examined and the screen buffer and
// shaders are made, and d_created is set before the calls at the end, which otherwise return at
// once. The draw size is cut to the display's size. Each failure shows a message and returns
// false; from the buffer stage on the context is destroyed again.
bool CGraphicsDevice::CreateDevice(int width, int height, bool vsync) {
  if (d_created) ReleaseDevice();
  d_vsync = vsync;
  d_drawW = std::min(width, DisplayWidth());
  d_drawH = std::min(height, DisplayHeight());
  int depth = DisplayColourDepth();
  if (depth != 16 && depth != 32) {
    ShowFailureMessage(
        u"This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your "
        u"display properties and run again.");
    return false;
  }
  if (!GameWindow().AttachWindow() || !PlatformWindow().CreateGLContext()) {
    ShowFailureMessage(
        u"Failed to initialize Direct3D. Old graphics cards do not support this. Also make sure version 8.0 or "
        u"later of DirectX is installed on your machine.");
    return false;
  }
  RDisplayMode mode;
  if (!DesktopMode(mode)) {
    ShowFailureMessage(u"Failed to retrieve display mode.");
    return false;
  }
  d_directCapable = WindowLikeScreenBuffer();
  d_direct = false;
  d_upperLeft = false;
  // The off-screen buffer starts at the draw size and grows with it up to the
  // desktop's size: a buffer as large as the desktop would take memory that
  // most games never draw on.
  d_deskW = mode.w;
  d_deskH = mode.h;
  d_bufW = d_drawW;
  d_bufH = d_drawH;
  d_aaRequested = 0;
  // The first form the driver can store is kept: 24-bit depth and stencil, then 16-bit depth
  // alone.
  if (!CreateScreenBuffer(0, false) && !CreateScreenBuffer(0, false) && !CreateScreenBuffer(0, true)) {
    ShowFailureMessage(
        u"Failed to initialize drawing surfaces. Please check that your graphics card meets the minimum "
        u"requirements and that your drivers are up-to-date. If your graphics card has little memory, try "
        u"switching your computer to a lower resolution.");
    PlatformWindow().DestroyGLContext();
    return false;
  }
  if (!BuildShader()) {
    ShowFailureMessage(u"Failed to initialize drawing surfaces.");
    DestroyScreenBuffer();
    PlatformWindow().DestroyGLContext();
    return false;
  }
  // d_aaSupport is a mask of usable sample counts: a maximum of 8 gives 2 | 4 | 8 = 14.
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  d_aaSupport = 0;
  for (int s : {2, 4, 8, 16})
    if (s <= maxSamples) d_aaSupport |= s;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d_maxTexture);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex
  glEnable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  // Pixel rows are read and written without padding between them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  d_batch.reserve(BATCH_VERTICES);
  d_indices.reserve(BATCH_INDICES);
  d_created = true;
  PlatformWindow().SetSwapInterval(d_vsync ? 1 : 0);

  // The scissor test limits glClear too, so it is off while the whole window is cleared to black.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  SetViewport(0, 0, d_drawW, d_drawH);
  SetProjection(0, 0, d_drawW, d_drawH, 0);
  ClearTextures();
  ApplyRenderSettings();
  DrawNothingWhenUnseen(d_drawNothingUnseen);
  return true;
}

// The wish is stored even before creation, and CreateDevice applies it. With rasterizer discard
// on, every primitive is dropped before any pixel is written, for as long as the platform reports
// the video unseen.
void CGraphicsDevice::DrawNothingWhenUnseen(bool on) {
  d_drawNothingUnseen = on;
  if (!d_created) return;
  if (on && PlatformVideoUnseen()) glEnable(GL_RASTERIZER_DISCARD);
  else glDisable(GL_RASTERIZER_DISCARD);
}

// Rebuilds the screen buffer with the requested anti-aliasing. An unsupported request is dropped:
// support 2 | 4 = 6 and a request of 8 give 6 & 8 = 0, so none. Render targets are deleted after
// d_onLoseTargets is called and are made again when next bound. When even a plain buffer fails,
// the device counts as not created.
bool CGraphicsDevice::ResetDevice() {
  if (!d_created) return false;
  RDisplayMode mode;
  if (!DesktopMode(mode)) return false;
  if (d_aaRequested != 0 && !(d_aaSupport & d_aaRequested)) d_aaRequested = 0;
  Flush();
  SetRenderTarget(0);
  d_direct = false;  // everything is cleared below; the next present may go back
  if (d_onLoseTargets) d_onLoseTargets();
  DropTargets();
  if (!CreateScreenBuffer(d_aaRequested, false)) {
    d_aaRequested = 0;
    if (!CreateScreenBuffer(0, false) && !CreateScreenBuffer(0, true)) {
      // Nothing is left to draw into; the caller decides how to end.
      ShowFailureMessage(u"Failed to initialize drawing surfaces.");
      d_created = false;
      return false;
    }
  }
  BindTarget();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  // The new buffer's storage starts undefined; clearing all three planes with the scissor off
  // gives it a known picture.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  ApplyRenderSettings();
  return true;
}

// Frees everything CreateDevice made, deleting GL objects before the context they belong to;
// queued drawing is thrown away, not drawn.
void CGraphicsDevice::ReleaseDevice() {
  if (!d_created) return;
  d_batch.clear();
  d_batch3.clear();
  d_indices.clear();
  d_target = 0;
  d_direct = d_upperLeft = false;
  ++d_generation;
  DropTargets();
  ForgetTextures();
  DestroyScreenBuffer();
  if (d_sampler) glDeleteSamplers(1, &d_sampler);
  if (d_vbo) glDeleteBuffers(1, &d_vbo);
  if (d_ibo) glDeleteBuffers(1, &d_ibo);
  if (d_vao) glDeleteVertexArrays(1, &d_vao);
  if (d_vao3) glDeleteVertexArrays(1, &d_vao3);
  if (d_vaoKept) glDeleteVertexArrays(1, &d_vaoKept);
  DropPrograms();
  d_sampler = d_vbo = d_ibo = d_vao = d_vao3 = d_vaoKept = 0;
  PlatformWindow().DestroyGLContext();
  d_created = false;
}

// Only reports whether drawing can go ahead; a frame needs no setup here.
bool CGraphicsDevice::BeginFrame() { return d_created; }

bool CGraphicsDevice::EndFrame() {
  if (!d_created) return false;
  Present(true);
  return true;
}

// Shows the frame again without ending it, so the draw-call totals of the last frame stay as they
// were.
bool CGraphicsDevice::RepeatPresent() {
  if (!d_created) return false;
  Present(false);
  return true;
}

// Copies the multisampled picture into its single-sampled copy; without samples both are one
// buffer and nothing is done. Blits obey the scissor, so it is off during the copy.
void CGraphicsDevice::ResolveScreen() {
  if (d_samples == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d_resolveFbo);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, d_bufW, d_bufH, 0, 0, d_bufW, d_bufH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glEnable(GL_SCISSOR_TEST);
}

// Binds the framebuffer drawing goes into: the current render target's, else the window when
// frames go there directly, else the off-screen buffer. Viewport and scissor are then set to the
// game's viewport.
void CGraphicsDevice::BindTarget() {
  bool window = d_target == 0 && d_direct;
  glBindFramebuffer(GL_FRAMEBUFFER, d_target ? d_targets[d_target].fbo : window ? 0 : d_fbo);
  if (window != d_upperLeft) {
    // Rows are kept from the top and the window's run from the bottom: there
    // GL turns the picture over on its way in, which keeps the rule for edges
    // on pixel centres and the winding of triangles as they are off screen.
    glClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    d_upperLeft = window;
  }
  // The window's rows run from the bottom, so the viewport's top edge becomes a bottom: draw
  // height 480 with a viewport at y 0 and 100 high gives y 380.
  int y = window ? d_drawH - d_vpY - d_vpH : d_vpY;
  glViewport(d_vpX, y, d_vpW, d_vpH);
  glScissor(d_vpX, y, d_vpW, d_vpH);
}

// Direct drawing needs every one of these: a window buffer like the off-screen one, permission, no
// anti-aliasing, no overlay, a platform that keeps the back buffer on present, and a client area
// equal to the draw area with the game image filling it unscaled from its origin.
bool CGraphicsDevice::DirectFits() const {
  if (!d_directCapable || !d_directAllowed || d_samples != 0 || d_overlay) return false;
  if (!PlatformWindow().CanPresentKeeping(d_vsync)) return false;
  int cx, cy, cw, ch;
  GameWindow().CurrentClient(cx, cy, cw, ch);
  RDestRect d = GameWindow().GetDestRect();
  return cw == d_drawW && ch == d_drawH && d.left == 0 && d.top == 0 && d.width == cw && d.height == ch;
}

// While frames go straight into the window, the off-screen buffer has
// nothing to hold: it is let go (with a software driver it is two
// window-sized pictures of process memory) and made again when the window
// stops matching the draw area.
void CGraphicsDevice::SetDirect(bool direct) {
  // Flushing and resolving first put all drawing so far into the picture being moved.
  if (direct == d_direct) return;
  Flush();
  ResolveScreen();
  // Leaving direct mode needs an off-screen buffer; when none can be made, the call returns and
  // frames keep going to the window.
  if (!direct && !d_fbo && !CreateScreenBuffer(0, false) && !CreateScreenBuffer(0, true)) {
    BindTarget();
    return;  // nowhere else to draw: frames keep going to the window
  }
  // The picture goes along, turned over: the window's rows run from the bottom.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct ? d_resolveFbo : 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, direct ? 0 : d_fbo);
  // Source and destination y run opposite ways, so the copy turns the picture over: off-screen row
  // 0, the top, becomes the window's top row.
  glBlitFramebuffer(0, 0, d_drawW, d_drawH, 0, d_drawH, d_drawW, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glEnable(GL_SCISSOR_TEST);
  d_direct = direct;
  if (direct) DestroyScreenBuffer();
  BindTarget();
}

// Flushes, and when endFrame is set moves the draw-call count into d_drawCallsLast. When direct
// drawing stops fitting, the picture goes back off screen before the copy; when it starts fitting,
// this frame is still shown by copy and only then moved into the window.
void CGraphicsDevice::Present(bool endFrame) {
  Flush();
  if (endFrame) {
    d_drawCallsLast = d_drawCalls;
    d_drawCalls = 0;
  }
  bool fits = DirectFits();
  if (!fits) SetDirect(false);
  if (d_direct) {
    // The frame is already where the window shows it.
    PlatformWindow().PresentKeeping(d_drawW, d_drawH);
    return;
  }
  PresentCopy();
  if (fits) SetDirect(true);
}

// Copies the game image into the window: resolve, fill the border, a flipping and perhaps scaling
// blit, the overlay, then the swap. The viewport covers the whole client for the overlay, and
// BindTarget puts the game's viewport back at the end.
void CGraphicsDevice::PresentCopy() {
  ResolveScreen();
  int cx, cy, cw, ch;
  GameWindow().CurrentClient(cx, cy, cw, ch);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d_resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, cw, ch);
  RDestRect d = GameWindow().GetDestRect();
  if (d.left > 0 || d.top > 0 || d.width < cw || d.height < ch) {
    // The window colour fills whatever the game image leaves free.
    uint32_t back = DeviceColour(GameWindow().Colour(), 1.0);
    glClearColor((back >> 16 & 0xFF) / 255.0f, (back >> 8 & 0xFF) / 255.0f, (back & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Linear filtering is used only when the image is scaled and interpolation is on; an unscaled
  // copy stays exact with nearest.
  bool same = d.width == d_drawW && d.height == d_drawH;
  // The window's rows run from the bottom: the copy turns the image over.
  glBlitFramebuffer(0, 0, d_drawW, d_drawH, d.left, ch - d.top, d.left + d.width, ch - d.top - d.height,
                    GL_COLOR_BUFFER_BIT,
                    same || !d_settings.interpolation ? GL_NEAREST : GL_LINEAR);
  // The overlay draws last, at client size, over the game image and any border, before the swap
  // shows it.
  if (d_overlay) d_overlay(cw, ch);
  PlatformWindow().SwapBuffers();
  glEnable(GL_SCISSOR_TEST);
  BindTarget();
}

// The draw size is capped by the desktop's size once created, else by the display's. The screen
// buffer only grows, so a smaller draw size uses the first rows and columns of the larger buffer.
// Viewport and projection are reset to the whole new area.
void CGraphicsDevice::SetDrawSize(int width, int height) {
  int maxW = d_created ? d_deskW : DisplayWidth();
  int maxH = d_created ? d_deskH : DisplayHeight();
  width = std::min(width, maxW);
  height = std::min(height, maxH);
  if (width == d_drawW && height == d_drawH) return;
  if (d_created) {
    // The window no longer matches the draw area; the picture stays off
    // screen until a present finds that it does again.
    SetDirect(false);
    GrowScreenBuffer(width, height);
  }
  d_drawW = width;
  d_drawH = height;
  SetViewport(0, 0, width, height);
  SetProjection(0, 0, width, height, 0);
}

// Negative sizes count as 0. d_pixel is half a pixel in clip space: for a viewport 640 wide, one
// pixel spans 2/640, so 1/640 moves vertices half a pixel, from the game's whole-number pixel
// centres to GL's halves.
void CGraphicsDevice::SetViewport(int x, int y, int width, int height) {
  if (!d_created) return;
  Flush();
  d_vpX = x;
  d_vpY = y;
  d_vpW = std::max(width, 0);
  d_vpH = std::max(height, 0);
  BindTarget();
  d_pixel[0] = d_vpW > 0 ? 1.0f / d_vpW : 0.0f;
  d_pixel[1] = d_vpH > 0 ? 1.0f / d_vpH : 0.0f;
  // Advancing the stamp makes each program reload its uniforms on its next draw.
  ++d_uniformStamp;
}

void CGraphicsDevice::SetProjection(double x, double y, double w, double h, double angle) {
  SetProjectionKind(x, y, w, h, angle, d_3d && d_perspective);
}

// Builds a left-handed view looking along +z at the centre of the rectangle, with up turned by
// angle degrees: angle 90 gives theta -pi/2 and up (-1, 0, 0). Depth runs from 0 at distance 1 to
// 1 at distance 32000; the shader maps it to GL's -1..1.
void CGraphicsDevice::SetProjectionKind(double x, double y, double w, double h, double angle, bool perspective) {
  if (!d_created) return;
  Flush();
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  float theta = static_cast<float>(-angle * M_PI / 180.0);
  glm::vec3 up(std::sin(theta), std::cos(theta), 0.0f);
  glm::vec3 target(fx + fw / 2, fy + fh / 2, 0.0f);
  const float zn = 1.0f, zf = 32000.0f;
  glm::mat4 p(0.0f);
  if (perspective) {
    glm::vec3 eye(target.x, target.y, -fw);
    d_view = glm::lookAtLH(eye, target, up);
    // A perspective of width 1 and height h / w at distance 1 from an eye w
    // away: the plane z = 0 fills the viewport exactly.
    float pw = 1.0f, ph = fw != 0 ? fh / fw : 0.0f;
    p[0][0] = 2 * zn / pw;
    p[1][1] = ph != 0 ? 2 * zn / ph : 0.0f;
    p[2][2] = zf / (zf - zn);
    p[2][3] = 1.0f;
    p[3][2] = -zn * zf / (zf - zn);
  } else {
    // The eye sits 16000 back, about halfway into the depth range, so geometry on either side of
    // the plane z = 0 is kept.
    glm::vec3 eye(target.x, target.y, -16000.0f);
    d_view = glm::lookAtLH(eye, target, up);
    // Orthographic with a negative height: the y axis points down.
    p[0][0] = fw != 0 ? 2 / fw : 0.0f;
    p[1][1] = fh != 0 ? 2 / -fh : 0.0f;
    // Depth is linear here: view depth d gives (d - 1) / 31999, so the plane z = 0, at depth
    // 16000, lands near 0.5.
    p[2][2] = 1 / (zf - zn);
    p[3][2] = -zn / (zf - zn);
    p[3][3] = 1.0f;
  }
  d_proj = p;
  UpdateMatrices();
}

void CGraphicsDevice::SetWorld(const glm::mat4& world) {
  if (!d_created) { d_world = world; return; }
  Flush();
  d_world = world;
  UpdateMatrices();
}

void CGraphicsDevice::SetView(const glm::mat4& view) {
  if (d_created) Flush();
  d_view = view;
  UpdateMatrices();
}

void CGraphicsDevice::SetProjectionMatrix(const glm::mat4& projection) {
  if (d_created) Flush();
  d_proj = projection;
  UpdateMatrices();
}

// Recomputes modelview and the full transform from world, view and projection; every setter of
// those three calls it, so the shader's matrices never lag behind.
void CGraphicsDevice::UpdateMatrices() {
  d_modelview = d_view * d_world;
  d_mvp = d_proj * d_modelview;
  // Normals turn with the world; a flattening world leaves them without a
  // direction, so they light as if they had none.
  glm::mat3 w(d_world);
  float det = glm::determinant(w);
  d_worldNormal = std::isfinite(det) && det != 0 ? glm::mat4(glm::transpose(glm::inverse(w))) : glm::mat4(0.0f);
  ++d_uniformStamp;
}

// Ambient light takes 0..1 per channel; the shader adds it to the lit colour and clamps the sum.
void CGraphicsDevice::SetAmbient(float r, float g, float b) {
  if (d_created) Flush();
  d_ambient[0] = r;
  d_ambient[1] = g;
  d_ambient[2] = b;
  ++d_uniformStamp;
}

// Copies up to MAX_ACTIVE_LIGHTS lights into flat arrays laid out as the shader's uniform arrays:
// four floats of vector, three of colour and two of range per light; counts below 0 give no
// lights. A point light fades as 1 / (1 + att1 * distance), so att1 0.01 at distance 100 halves
// it, and beyond its range it adds nothing.
void CGraphicsDevice::SetLights(const RLight* lights, int count) {
  if (d_created) Flush();
  d_lightCount = std::clamp(count, 0, MAX_ACTIVE_LIGHTS);
  for (int i = 0; i < d_lightCount; ++i) {
    const RLight& l = lights[i];
    float* v = d_lightVec + i * 4;
    if (l.point) {
      v[0] = l.vec[0];
      v[1] = l.vec[1];
      v[2] = l.vec[2];
      v[3] = 1;
    } else {
      // Lighting wants the way towards the light.
      float len = std::sqrt(l.vec[0] * l.vec[0] + l.vec[1] * l.vec[1] + l.vec[2] * l.vec[2]);
      // A direction (0, -2, 0) becomes (0, 1, 0); a zero vector gives a zero direction, which
      // lights nothing.
      for (int k = 0; k < 3; ++k) v[k] = len > 0 ? -l.vec[k] / len : 0.0f;
      v[3] = 0;
    }
    std::copy_n(l.colour, 3, d_lightColour + i * 3);
    d_lightRange[i * 2] = l.range;
    d_lightRange[i * 2 + 1] = l.att1;
  }
  ++d_uniformStamp;
}

// Clips the rectangle to the draw area, adding in 64 bits so x + w cannot overflow an int: x 600
// and w 100 on an area 640 wide give w 40. An empty result returns false with out cleared.
bool CGraphicsDevice::CaptureScreen(int x, int y, int w, int h, TBitmap32& out) {
  out.Clear();
  if (!d_created) return false;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (static_cast<int64_t>(x) + w > d_drawW) w = d_drawW - x;
  if (static_cast<int64_t>(y) + h > d_drawH) h = d_drawH - y;
  if (w <= 0 || h <= 0) return false;
  Flush();
  ReadScreen(x, y, w, h, out);
  // Reading rebinds the read framebuffer, so the drawing target is bound again.
  BindTarget();
  return true;
}

// Expects a rectangle already clipped to the draw area. Off screen, rows are stored from the top
// and read in order. From the window, y is measured from the bottom: draw height 480, y 10 and h
// 20 read from row 450, and the rows are then swapped end for end.
void CGraphicsDevice::ReadScreen(int x, int y, int w, int h, TBitmap32& out) {
  out.Create(w, h);
  if (!d_direct) {
    ResolveScreen();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d_resolveFbo);
    glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.s_data.data());
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(x, d_drawH - y - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.s_data.data());
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)  // the window's rows run from the bottom
    std::swap_ranges(out.s_data.begin() + static_cast<size_t>(top) * w,
                     out.s_data.begin() + static_cast<size_t>(top + 1) * w,
                     out.s_data.begin() + static_cast<size_t>(bottom) * w);
}

// Returns the pixel as a game colour with red in the low byte, the reverse of DeviceColour's byte
// order, without alpha; 0 when the point is outside the draw area.
uint32_t CGraphicsDevice::ReadScreenPixel(int x, int y) {
  TBitmap32 one;
  if (!CaptureScreen(x, y, 1, 1, one)) return 0;
  TColor32 c = one.s_data[0];
  return c.r | c.g << 8 | c.b << 16;
}

// Reads the whole client area from the window's buffer and turns it over so the first row is the
// top.
bool CGraphicsDevice::ReadWindowPixels(TBitmap32& out) {
  out.Clear();
  if (!d_created) return false;
  int cx, cy, cw, ch;
  GameWindow().CurrentClient(cx, cy, cw, ch);
  if (cw <= 0 || ch <= 0) return false;
  Flush();
  TBitmap32 rows(cw, ch);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, cw, ch, GL_BGRA, GL_UNSIGNED_BYTE, rows.s_data.data());
  BindTarget();
  out.Create(cw, ch);
  for (int r = 0; r < ch; ++r)  // the window's rows run from the bottom
    std::copy_n(rows.s_data.begin() + static_cast<size_t>(ch - 1 - r) * cw, cw,
                out.s_data.begin() + static_cast<size_t>(r) * cw);
  return true;
}

// Pushes every stored setting into GL, as a freshly made or reset context needs. d_wrap is taken
// from the setting again, undoing any ClampTextureAddressing.
void CGraphicsDevice::ApplyRenderSettings() {
  if (!d_created) return;
  Flush();
  ApplyCulling();
  ApplyBlend();
  ApplyDepthState();
  ApplyFog();
  d_wrap = d_settings.textureRepeat;
  ApplySampler();
}

void CGraphicsDevice::ApplyCulling() {
  // The game culls triangles that run counter-clockwise on the screen; with
  // rows stored from the top that is clockwise to GL.
  if (d_settings.culling) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

// The error queue is emptied first so the check after glBlendFunc sees only that call's error; the
// fallback keeps the source factor and uses zero for the destination.
void CGraphicsDevice::ApplyBlend() {
  GLenum src = BlendFactor(d_settings.srcBlend, true);
  GLenum dst = BlendFactor(d_settings.destBlend, false);
  // These two set both factors from the source setting alone.
  if (d_settings.srcBlend == BLEND_BOTHSRCALPHA || d_settings.srcBlend == BLEND_BOTHINVSRCALPHA)
    dst = BlendFactor(d_settings.srcBlend, false);
  while (glGetError() != GL_NO_ERROR) {}
  glBlendFunc(src, dst);
  // Older contexts take the saturating factor only as the source factor.
  if (glGetError() != GL_NO_ERROR) glBlendFunc(src, GL_ZERO);
}

// GL_LEQUAL lets a fragment at equal depth pass, so drawing the same surface a second time still
// shows the second pass.
void CGraphicsDevice::ApplyDepthState() {
  bool on = d_3d && d_settings.hiddenSurface;
  if (on) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

// Fog colour is a game colour with red in the low byte; start and end are view-space depths,
// compared in the shader with v_depth.
void CGraphicsDevice::ApplyFog() {
  uint32_t c = static_cast<uint32_t>(d_settings.fogColour);
  d_fogColour[0] = (c & 0xFF) / 255.0f;
  d_fogColour[1] = (c >> 8 & 0xFF) / 255.0f;
  d_fogColour[2] = (c >> 16 & 0xFF) / 255.0f;
  d_fogRange[0] = static_cast<float>(d_settings.fogStart);
  d_fogRange[1] = static_cast<float>(d_settings.fogEnd);
  ++d_uniformStamp;
}

// Filtering follows the interpolation setting, and wrapping follows d_wrap, which differs from the
// textureRepeat setting after ClampTextureAddressing.
void CGraphicsDevice::ApplySampler() {
  GLint filter = d_settings.interpolation ? GL_LINEAR : GL_NEAREST;
  GLint wrap = d_wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glSamplerParameteri(d_sampler, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(d_sampler, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(d_sampler, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(d_sampler, GL_TEXTURE_WRAP_T, wrap);
}

// Setters flush first because queued drawing takes the state in force when it goes out; without
// the flush, vertices queued earlier would draw with the new setting. Before creation this call
// changes nothing.
void CGraphicsDevice::SetCulling(bool on) {
  if (!d_created) return;
  Flush();
  d_settings.culling = on;
  ApplyCulling();
}

void CGraphicsDevice::SetBlendFactors(int source, int destination) {
  d_settings.srcBlend = source;
  d_settings.destBlend = destination;
  if (!d_created) return;
  Flush();
  ApplyBlend();
}

// Mode 1 adds the source weighted by its alpha, mode 2 weights the destination by one minus the
// source colour, mode 3 keeps only that destination term; any other value gives ordinary alpha
// blending.
void CGraphicsDevice::SetBlendMode(int mode) {
  switch (mode) {
    case 1: SetBlendFactors(BLEND_SRCALPHA, BLEND_ONE); break;
    case 2: SetBlendFactors(BLEND_SRCALPHA, BLEND_INVSRCCOLOR); break;
    case 3: SetBlendFactors(BLEND_ZERO, BLEND_INVSRCCOLOR); break;
    default: SetBlendFactors(BLEND_SRCALPHA, BLEND_INVSRCALPHA); break;
  }
}

// Lighting, like smooth shading and texture blending, acts only through the shader variant picked
// at the next flush, so no GL call is needed here.
void CGraphicsDevice::SetLighting(bool on) {
  if (d_created) Flush();
  d_settings.lighting = on;
}

void CGraphicsDevice::SetSmoothShading(bool on) {
  // Queued drawing keeps the shading it was given: the variant is chosen
  // when the batch goes out.
  if (d_created) Flush();
  d_settings.smoothShading = on;
}

void CGraphicsDevice::SetHiddenSurface(bool on) {
  if (!d_created) return;
  Flush();
  d_settings.hiddenSurface = on;
  ApplyDepthState();
}

void CGraphicsDevice::SetFog(bool on, int colour, double start, double end) {
  if (d_created) Flush();
  d_settings.fog = on;
  d_settings.fogColour = colour;
  d_settings.fogStart = start;
  d_settings.fogEnd = end;
  if (d_created) ApplyFog();
}

void CGraphicsDevice::SetInterpolation(bool on) {
  if (!d_created) return;
  Flush();
  d_settings.interpolation = on;
  ApplySampler();
}

void CGraphicsDevice::SetTextureBlending(bool on) {
  if (!d_created) return;
  Flush();
  d_settings.textureBlending = on;
}

void CGraphicsDevice::SetTextureRepeat(bool on) {
  if (!d_created) return;
  Flush();
  d_settings.textureRepeat = on;
  d_wrap = on;
  ApplySampler();
}

// The projection is not rebuilt here; perspective takes effect at the next SetProjection.
void CGraphicsDevice::Set3DMode(bool on, bool perspective) {
  if (d_created) Flush();
  d_3d = on;
  d_perspective = perspective;
  if (d_created) ApplyDepthState();
}

// Turns wrapping off for the draws that follow without touching the stored setting, which
// ApplyRenderSettings or SetTextureRepeat restore.
void CGraphicsDevice::ClampTextureAddressing() {
  if (!d_created || !d_wrap) return;
  Flush();
  d_wrap = false;
  ApplySampler();
}

void CGraphicsDevice::SetVsync(bool on) {
  d_vsync = on;
  if (d_created) PlatformWindow().SetSwapInterval(on ? 1 : 0);
}

// Only 2, 4 and 8 samples are accepted; any other level, 16 included, asks for none. The reset
// itself waits for PerformDisplayReset.
void CGraphicsDevice::RequestDisplayReset(int level) {
  d_aaRequested = (level == 2 || level == 4 || level == 8) ? level : 0;
  d_resetPending = true;
}

void CGraphicsDevice::PerformDisplayReset() {
  RestoreDisplayMode();
  ResetDevice();
  d_resetPending = false;
  BeginFrame();
}

void CGraphicsDevice::Draw(int kind, const RVertex* v, int count, unsigned texture) {
  Queue(kind, v, count, texture, false);
}

void CGraphicsDevice::Draw3D(int kind, const R3DVertex* v, int count, unsigned texture) {
  Queue(kind, v, count, texture, true);
}

// Appends a draw to the batch, flushing first when the primitive, texture or vertex kind differs
// or a limit would be passed; a draw that alone exceeds the limits still goes whole into the
// emptied batch. Counts of 0 or less and unknown kinds are ignored. needed counts the indices this
// draw adds: a strip or fan of n vertices gives (n - 2) * 3, so 5 give 9; a line strip gives (n -
// 1) * 2.
template <class TVertex>
void CGraphicsDevice::Queue(int kind, const TVertex* v, int count, unsigned texture, bool is3D) {
  if (!d_created || count <= 0) return;
  GLenum mode;
  switch (kind) {
    case PRIM_POINTLIST: mode = GL_POINTS; break;
    // Strips and fans become lists, so draws of a line kind, or of any triangle kind, can share
    // one batch.
    case PRIM_LINELIST: case PRIM_LINESTRIP: mode = GL_LINES; break;
    case PRIM_TRIANGLELIST: case PRIM_TRIANGLESTRIP: case PRIM_TRIANGLEFAN: mode = GL_TRIANGLES; break;
    default: return;
  }
  size_t n = static_cast<size_t>(count), needed = n;
  switch (kind) {
    case PRIM_LINESTRIP: needed = (n - 1) * 2; break;
    case PRIM_TRIANGLESTRIP: case PRIM_TRIANGLEFAN: needed = n >= 3 ? (n - 2) * 3 : 0; break;
    default: break;
  }
  size_t queued = d_batchIs3D ? d_batch3.size() : d_batch.size();
  if (static_cast<int>(mode) != d_batchMode || texture != d_batchTexture || is3D != d_batchIs3D ||
      queued + n > BATCH_VERTICES || d_indices.size() + needed > BATCH_INDICES) {
    Flush();
    d_batchMode = static_cast<int>(mode);
    d_batchTexture = texture;
    d_batchIs3D = is3D;
    // Flush emptied the vectors, so the new draw's indices start from its own first vertex.
    queued = 0;
  }
  // Strips and fans become indexed lists so that neighbouring draws can
  // share a call; each vertex is sent once, however many triangles use it.
  uint32_t base = static_cast<uint32_t>(queued);
  if constexpr (std::is_same_v<TVertex, R3DVertex>)
    d_batch3.insert(d_batch3.end(), v, v + count);
  else
    d_batch.insert(d_batch.end(), v, v + count);
  auto index = [&](int i) { d_indices.push_back(base + static_cast<uint32_t>(i)); };
  switch (kind) {
    case PRIM_POINTLIST:
      for (int i = 0; i < count; ++i) index(i);
      break;
    case PRIM_LINELIST:
      // An odd vertex at the end of a line list, or one or two left at the end of a triangle list,
      // is stored but gets no index, so it draws nothing.
      for (int i = 0; i < count - count % 2; ++i) index(i);
      break;
    case PRIM_LINESTRIP:
      for (int i = 0; i + 1 < count; ++i) {
        index(i);
        index(i + 1);
      }
      break;
    case PRIM_TRIANGLELIST:
      for (int i = 0; i < count - count % 3; ++i) index(i);
      break;
    case PRIM_TRIANGLESTRIP:
      // Every other triangle of a strip runs the other way round; written
      // starting from its first vertex, which gives flat shading its colour.
      for (int i = 0; i + 2 < count; ++i) {
        index(i);
        index(i % 2 == 0 ? i + 1 : i + 2);
        index(i % 2 == 0 ? i + 2 : i + 1);
      }
      break;
    case PRIM_TRIANGLEFAN:
      // Five vertices give (0, 1, 2), (0, 2, 3), (0, 3, 4); index adds base to every value, so the
      // centre is the fan's own first vertex, not the batch's.
      for (int i = 0; i + 2 < count; ++i) {
        index(0);
        index(i + 1);
        index(i + 2);
      }
      break;
  }
}

// Sends the batch in one indexed call and empties it. The vertex array is bound every time because
// DrawVertexBuffer leaves its own bound. An empty index list draws nothing and drops any stored
// vertices.
void CGraphicsDevice::Flush() {
  if (d_indices.empty()) {
    d_batch.clear();
    d_batch3.clear();
    return;
  }
  // Fresh storage each time, so the driver never waits for the drawing of
  // the previous batch.
  glBindVertexArray(d_batchIs3D ? d_vao3 : d_vao);
  glBindBuffer(GL_ARRAY_BUFFER, d_vbo);
  size_t bytes = d_batchIs3D ? d_batch3.size() * sizeof(R3DVertex) : d_batch.size() * sizeof(RVertex);
  const void* data = d_batchIs3D ? static_cast<const void*>(d_batch3.data()) : d_batch.data();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d_indices.size() * sizeof(uint32_t)),
               d_indices.data(), GL_STREAM_DRAW);
  // d_uploaded counts bytes sent to GL, vertex and index data together.
  d_uploaded += bytes + d_indices.size() * sizeof(uint32_t);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d_batchTexture);
  // ShadeKey reads d_batchTexture, the texture this batch was queued with, to pick textured or
  // not.
  if (UseProgram(ShadeKey()))
    glDrawElements(static_cast<GLenum>(d_batchMode), static_cast<GLsizei>(d_indices.size()), GL_UNSIGNED_INT,
                   nullptr);
  ++d_drawCalls;
  d_batch.clear();
  d_batch3.clear();
  d_indices.clear();
}

// Makes a kept vertex buffer of count vertices and returns its name, or 0 with no device, no
// vertices, or a driver error such as running out of memory; the error queue is emptied first so
// only this upload's error counts. The caller frees the buffer with DeleteVertexBuffer.
unsigned CGraphicsDevice::CreateVertexBuffer(const R3DVertex* vertices, size_t count) {
  if (!d_created || count == 0) return 0;
  Flush();
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  while (glGetError() != GL_NO_ERROR) {}
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(R3DVertex)), vertices, GL_STATIC_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &buffer);
    return 0;
  }
  d_uploaded += count * sizeof(R3DVertex);
  return buffer;
}

void CGraphicsDevice::DeleteVertexBuffer(unsigned buffer) {
  if (!d_created || buffer == 0) return;
  Flush();
  glDeleteBuffers(1, &buffer);
}

// Draws a kept buffer at once, not through the batch. Only list kinds are accepted, as a kept
// buffer has no index list to turn strips into lists. Attributes are pointed at this buffer on
// every draw because d_vaoKept serves every kept buffer.
void CGraphicsDevice::DrawVertexBuffer(int kind, unsigned buffer, int count, unsigned texture) {
  if (!d_created || buffer == 0 || count <= 0) return;
  GLenum mode;
  switch (kind) {
    case PRIM_POINTLIST: mode = GL_POINTS; break;
    case PRIM_LINELIST: mode = GL_LINES; break;
    case PRIM_TRIANGLELIST: mode = GL_TRIANGLES; break;
    default: return;
  }
  Flush();
  glBindVertexArray(d_vaoKept);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  Point3DAttributes();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  d_batchTexture = texture;  // the variant follows the texture of this draw
  if (UseProgram(ShadeKey())) glDrawArrays(mode, 0, count);
  ++d_drawCalls;
  // Clearing the batch texture and mode makes the next Queue see a change and start its batch with
  // its own state.
  d_batchTexture = 0;
  d_batchMode = 0;
}

// colour is 0xAARRGGBB, as DeviceColour makes it. The depth mask limits glClear, so it is turned
// on first and stays on. The scissor stays on, so only the current viewport is cleared.
void CGraphicsDevice::Clear(uint32_t colour, bool depth) {
  if (!d_created) return;
  Flush();
  glClearColor((colour >> 16 & 0xFF) / 255.0f, (colour >> 8 & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
               (colour >> 24 & 0xFF) / 255.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
}

void CGraphicsDevice::ClearDepth() {
  if (!d_created) return;
  Flush();
  glClearDepth(1.0);
  glClearStencil(0);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Makes texture the drawing target, 0 meaning the screen. The first time, a framebuffer and a
// depth and stencil buffer of the texture's size are made and kept in d_targets until
// ForgetRenderTarget, DropTargets or ReleaseDevice. A texture with no storage, or one GL cannot
// draw into, returns false with the previous target bound again.
bool CGraphicsDevice::SetRenderTarget(unsigned texture) {
  if (!d_created) return false;
  if (texture == d_target) return true;
  Flush();
  if (texture != 0 && !d_targets.count(texture)) {
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    RTarget t;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (w <= 0 || h <= 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteRenderbuffers(1, &t.depth);
      BindTarget();
      return false;
    }
    // A new depth buffer holds anything; start it empty, as the screen's is.
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    ApplyDepthState();
    d_targets[texture] = t;
  }
  d_target = texture;
  BindTarget();
  return true;
}

// A current target is left for the screen first, so no deleted framebuffer stays bound; a texture
// that never was a target is ignored.
void CGraphicsDevice::ForgetRenderTarget(unsigned texture) {
  auto it = d_targets.find(texture);
  if (it == d_targets.end()) return;
  if (d_target == texture) SetRenderTarget(0);
  glDeleteFramebuffers(1, &it->second.fbo);
  glDeleteRenderbuffers(1, &it->second.depth);
  d_targets.erase(it);
}

void CGraphicsDevice::DropTargets() {
  for (auto& [texture, t] : d_targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.depth);
  }
  d_targets.clear();
}

// Reads through the texture's framebuffer, so the texture becomes a render target if it is not
// one. Rows come as stored, not turned over, and the rectangle must lie wholly inside the texture.
// Afterwards the previous target is bound again.
bool CGraphicsDevice::ReadTexturePixels(unsigned texture, int x, int y, int w, int h, TBitmap32& out) {
  out.Clear();
  if (!d_created || texture == 0 || w <= 0 || h <= 0 || x < 0 || y < 0) return false;
  Flush();
  unsigned previous = d_target;
  if (!SetRenderTarget(texture)) return false;
  GLint tw = 0, th = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  bool ok = static_cast<int64_t>(x) + w <= tw && static_cast<int64_t>(y) + h <= th;
  if (ok) {
    out.Create(w, h);
    glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.s_data.data());
  }
  SetRenderTarget(previous);
  return ok;
}

// Copies a w by h rectangle between textures through their framebuffers, unscaled with nearest
// filtering, making each a render target if it is not one. Coordinates are in the texture's rows
// as stored.
bool CGraphicsDevice::CopyTexturePart(unsigned source, int xs, int ys, int w, int h, unsigned destination, int x,
                                      int y) {
  if (!d_created || source == 0 || destination == 0 || w <= 0 || h <= 0) return false;
  Flush();
  unsigned previous = d_target;
  // Makes sure both textures have their framebuffers.
  if (!SetRenderTarget(source) || !SetRenderTarget(destination)) {
    SetRenderTarget(previous);
    return false;
  }
  glDisable(GL_SCISSOR_TEST);
  if (source != destination) {
    // Both entries exist here, since both SetRenderTarget calls above succeeded.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d_targets[source].fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d_targets[destination].fbo);
    glBlitFramebuffer(xs, ys, xs + w, ys + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    // A blit within one framebuffer is undefined where the rectangles
    // overlap; the copy goes through a scratch texture instead.
    GLuint scratch = 0, fbo = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    // The scratch texture is RGBA8 of the rectangle's size with no initial data, since the first
    // blit fills all of it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d_targets[source].fbo);
    glBlitFramebuffer(xs, ys, xs + w, ys + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d_targets[destination].fbo);
    glBlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &scratch);
  }
  glEnable(GL_SCISSOR_TEST);
  SetRenderTarget(previous);
  // SetRenderTarget binds nothing when previous is already current, as after copying into it, so
  // BindTarget restores the bindings the blits changed.
  BindTarget();
  return true;
}
