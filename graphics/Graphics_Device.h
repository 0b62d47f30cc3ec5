#pragma once
// The one drawing device, on OpenGL 3.3 core. It keeps the saved render
// settings and applies them with the meaning the game expects (blend factors
// numbered as the blend constants, texture stage modulate or select, ...).
//
// The game's back buffer keeps its picture across presents. When the window
// shows the draw area 1:1 and can present without losing its back buffer, the
// window's own back buffer is that buffer and a frame is drawn straight into
// it. Otherwise (scaling, a window larger than the picture, anti-aliasing,
// vsync, a dialog drawn over the game) drawing goes into an off-screen buffer
// as large as the largest draw area so far, whose draw area each present
// copies (scaled) into the window. The picture moves along whenever one way
// gives over to the other, and when the off-screen buffer grows.
//
// Vertices are batched: consecutive primitives of one kind with one texture
// and unchanged state go to the GPU in one draw call. Every state change
// flushes first, so the order of drawing is kept exactly.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include <cstddef>  // the bitmap header uses size_t

#include "data/BM32_Bitmap.h"

// Blend factors, as the scripts number them.
enum : int {
  BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA, BLEND_INVSRCALPHA,
  BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_SRCALPHASAT,
  BLEND_BOTHSRCALPHA, BLEND_BOTHINVSRCALPHA
};

// Primitive kinds, as the scripts number them.
enum : int {
  PRIM_POINTLIST = 1, PRIM_LINELIST, PRIM_LINESTRIP, PRIM_TRIANGLELIST, PRIM_TRIANGLESTRIP, PRIM_TRIANGLEFAN
};

// One vertex: position, colour 0xAARRGGBB, texture coordinate.
struct RVertex {
  float x = 0, y = 0, z = 0;
  uint32_t colour = 0xFFFFFFFF;
  float u = 0, v = 0;
};
static_assert(sizeof(RVertex) == 24);

// A vertex of 3D drawing: position, normal, colour 0xAARRGGBB, texture
// coordinate. A vertex given without a normal has (0, 0, 0).
struct R3DVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  uint32_t colour = 0xFFFFFFFF;
  float u = 0, v = 0;
};
static_assert(sizeof(R3DVertex) == 36);

// One light as lighting sees it. Directional lights shine along `vec`; point
// lights sit at `vec` and reach `range`, weakened by 1 / (1 + att1 x distance).
struct RLight {
  bool point = false;
  float vec[3] = {0, 0, 1};
  float colour[3] = {1, 1, 1};  // 0..1 per channel
  float range = 0, att1 = 0;
};

// Most lights that light one vertex at a time.
constexpr int MAX_ACTIVE_LIGHTS = 8;

struct RRenderSettings {
  bool culling = false;
  int srcBlend = BLEND_SRCALPHA;
  int destBlend = BLEND_INVSRCALPHA;
  bool lighting = false;
  bool smoothShading = true;
  bool hiddenSurface = true;
  bool fog = false;
  int fogColour = 0;  // script colour
  double fogStart = 0.0, fogEnd = 1.0;
  bool interpolation = false;
  bool textureBlending = true;
  bool textureRepeat = false;
};

class CGraphicsDevice {
 public:
  ~CGraphicsDevice();

  // Creates the device on the game window (attached on demand).
  bool CreateDevice(int width, int height, bool vsync);
  bool ResetDevice();
  void ReleaseDevice();
  bool Exists() const { return d_created; }
  // With `on`, draw calls still run but make no pixels when nobody can see
  // the window (an offscreen or dummy video driver): rasterising is most of
  // the cost of a run that only has to go as fast as possible. Reads of the
  // screen and of surfaces then give what was there before.
  void DrawNothingWhenUnseen(bool on);

  bool BeginFrame();
  bool EndFrame();
  bool RepeatPresent();

  void SetDrawSize(int width, int height);
  void GetDrawSize(int& width, int& height) const { width = d_drawW; height = d_drawH; }
  void SetViewport(int x, int y, int width, int height);
  void SetProjection(double x, double y, double w, double h, double angle);
  // The same with the projection branch chosen by the caller: perspective
  // (eye at z -w) or the normal orthographic one.
  void SetProjectionKind(double x, double y, double w, double h, double angle, bool perspective);
  // World transform of 3D drawing; identity for 2D.
  void SetWorld(const glm::mat4& world);
  const glm::mat4& World() const { return d_world; }
  // View and projection matrices given whole (column vectors, the game's
  // depth range 0..1).
  void SetView(const glm::mat4& view);
  void SetProjectionMatrix(const glm::mat4& projection);
  const glm::mat4& View() const { return d_view; }
  const glm::mat4& Projection() const { return d_proj; }

  // The rectangle of the draw area as a bitmap, or false when it is empty.
  bool CaptureScreen(int x, int y, int w, int h, TBitmap32& out);
  // Colour with red in the low byte; 0 when the pixel cannot be read.
  uint32_t ReadScreenPixel(int x, int y);
  // What the last present put into the window, rows from the top. Only
  // meaningful where a swap keeps the buffer (the headless drivers do).
  bool ReadWindowPixels(TBitmap32& out);

  void ApplyRenderSettings();
  const RRenderSettings& Settings() const { return d_settings; }
  void SetCulling(bool on);
  void SetBlendFactors(int source, int destination);
  void SetBlendMode(int mode);
  void SetLighting(bool on);
  void SetSmoothShading(bool on);
  void SetHiddenSurface(bool on);
  void SetFog(bool on, int colour, double start, double end);
  void SetInterpolation(bool on);
  void SetTextureBlending(bool on);
  void SetTextureRepeat(bool on);
  // 3D mode and its perspective flag, owned by 3D drawing; they change how
  // hidden-surface removal and the projection work.
  void Set3DMode(bool on, bool perspective);
  bool Mode3D() const { return d_3d; }
  bool Perspective() const { return d_perspective; }
  // Global ambient light (0..1 per channel) and the lights that are on.
  void SetAmbient(float r, float g, float b);
  void SetLights(const RLight* lights, int count);
  // Textured rectangles clamp the texture without touching the saved setting.
  void ClampTextureAddressing();

  bool Vsync() const { return d_vsync; }
  void SetVsync(bool on);
  // Anti-aliasing levels the device can do (bits 2, 4, 8, 16).
  int AntiAliasSupport() const { return d_aaSupport; }
  void RequestDisplayReset(int level);
  bool DisplayResetPending() const { return d_resetPending; }
  void ClearDisplayResetPending() { d_resetPending = false; }
  int RequestedAntiAlias() const { return d_aaRequested; }
  // The main loop's part after a present while a reset is pending: back to
  // the desktop's own mode, reset, and open the next frame.
  void PerformDisplayReset();

  // Queues a primitive of the given kind; texture is a GL texture name or 0.
  void Draw(int kind, const RVertex* vertices, int count, unsigned texture);
  void Draw3D(int kind, const R3DVertex* vertices, int count, unsigned texture);
  // Vertex buffers kept on the GPU (3D models). Create returns 0 on failure.
  unsigned CreateVertexBuffer(const R3DVertex* vertices, size_t count);
  void DeleteVertexBuffer(unsigned buffer);
  // Draws count vertices of a kept buffer as a list: points, lines or
  // triangles (PRIM_POINTLIST, PRIM_LINELIST, PRIM_TRIANGLELIST).
  void DrawVertexBuffer(int kind, unsigned buffer, int count, unsigned texture);
  // Most primitives of one draw; model buffers hold at most three times this.
  int MaxPrimitiveCount() const { return 0xFFFFF; }
  // Bumped whenever GL objects are lost with the context, so that holders of
  // kept buffers know to build them again.
  unsigned Generation() const { return d_generation; }
  // Bytes of vertices and indices sent to the GPU since the device was made.
  uint64_t UploadedBytes() const { return d_uploaded; }

  // Clears the current viewport: colour 0xAARRGGBB, depth 1.
  void Clear(uint32_t colour, bool depth = true);
  // Clears only the depth buffer of the current viewport (to 1).
  void ClearDepth();
  void Flush();

  // Whether the screen is the window's own back buffer at the moment.
  bool DrawsDirect() const { return d_direct; }
  // Test hook: false keeps every frame in the off-screen buffer.
  void AllowDirect(bool allow) { d_directAllowed = allow; }

  int DrawCallsThisFrame() const { return d_drawCalls; }
  int DrawCallsLastFrame() const { return d_drawCallsLast; }
  int MaxTextureSize() const { return d_maxTexture; }

  // Drawing goes into a texture (a GL texture name; rows from the top like
  // the screen) instead of the back buffer; 0 goes back to the screen.
  // Viewport and projection stay the caller's to set.
  bool SetRenderTarget(unsigned texture);
  unsigned RenderTarget() const { return d_target; }
  // Must be called before the texture itself is deleted.
  void ForgetRenderTarget(unsigned texture);
  // Pixels of a texture, rows from the top; false outside it.
  bool ReadTexturePixels(unsigned texture, int x, int y, int w, int h, TBitmap32& out);
  // Plain copy (alpha included, no blending) of a rectangle of one render
  // target texture to a point of another; the rectangle must lie inside both.
  bool CopyTexturePart(unsigned source, int xs, int ys, int w, int h, unsigned destination, int x, int y);

  // Called before a reset, when render targets other than the screen are
  // lost (drawing surfaces register here).
  std::function<void()> d_onLoseTargets;
  // Drawn over the game image in the window just before each present, with
  // the window's own framebuffer bound and the client size given (the
  // runner's dialogs draw here).
  std::function<void(int clientW, int clientH)> d_overlay;

 private:
  bool CreateScreenBuffer(int samples, bool depth16);
  void DestroyScreenBuffer();
  // Makes the off-screen buffer at least width x height, keeping its picture.
  void GrowScreenBuffer(int width, int height);
  // Shader variants, by the flags that select them.
  enum : unsigned {
    SHADE_TEXTURED = 1, SHADE_MODULATE = 2, SHADE_SMOOTH = 4, SHADE_ALPHA_TEST = 8, SHADE_FOG = 16,
    SHADE_LIGHTING = 32, SHADE_VARIANTS = 64
  };
  struct RProgram {
    unsigned name = 0;
    bool failed = false;
    int u_mvp = -1, u_modelview = -1, u_pixel = -1, u_fogColour = -1, u_fogRange = -1;
    int u_world = -1, u_normalMatrix = -1, u_ambient = -1, u_lightCount = -1, u_lightVec = -1,
        u_lightColour = -1, u_lightRange = -1;
    unsigned stamp = 0;  // d_uniformStamp when its uniforms were last set
  };
  bool BuildShader();
  // The variant's program, built on first use; null when it cannot be built.
  RProgram* Program(unsigned key);
  void DropPrograms();
  // The variant the queued batch needs under the current settings.
  unsigned ShadeKey() const;
  bool UseProgram(unsigned key);
  void ApplyBlend();
  void ApplySampler();
  void ApplyDepthState();
  void ApplyCulling();
  void ApplyFog();
  void UpdateMatrices();
  // Queues a primitive of either vertex format (3D: R3DVertex).
  template <class TVertex>
  void Queue(int kind, const TVertex* v, int count, unsigned texture, bool is3D);
  void Present(bool endFrame);
  void PresentCopy();
  void ResolveScreen();
  void BindTarget();
  // Whether the frame can go straight into the window, and moving the
  // picture between the window and the off-screen buffer.
  bool DirectFits() const;
  void SetDirect(bool direct);
  // Reads a rectangle of the screen's picture, rows from the top.
  void ReadScreen(int x, int y, int w, int h, TBitmap32& out);
  void DropTargets();

  bool d_created = false;
  bool d_drawNothingUnseen = false;
  bool d_directCapable = false;  // the window's buffer is like ours and GL can turn rows over
  bool d_direct = false;         // the screen is the window's own back buffer
  bool d_upperLeft = false;      // the clip origin in force
  bool d_directAllowed = true;
  bool d_vsync = false;
  int d_drawW = 640, d_drawH = 480;
  int d_bufW = 0, d_bufH = 0;        // off-screen buffer: the largest draw size so far
  int d_deskW = 0, d_deskH = 0;      // the desktop at creation, the most a draw area takes
  int d_vpX = 0, d_vpY = 0, d_vpW = 640, d_vpH = 480;
  int d_aaSupport = 0, d_aaRequested = 0, d_samples = 0;
  bool d_resetPending = false;
  bool d_3d = false, d_perspective = false;
  bool d_wrap = false;  // the addressing in force, which may differ from the setting
  int d_maxTexture = 0;
  RRenderSettings d_settings;
  glm::mat4 d_view{1.0f}, d_proj{1.0f}, d_world{1.0f};

  // GL objects
  unsigned d_fbo = 0, d_colour = 0, d_depth = 0;          // where drawing goes
  unsigned d_resolveFbo = 0, d_resolveColour = 0;         // single-sample copy when anti-aliased
  unsigned d_vao = 0, d_vbo = 0, d_ibo = 0, d_sampler = 0;
  unsigned d_vao3 = 0;       // the same buffers read as 3D vertices
  unsigned d_vaoKept = 0;    // pointed at a kept buffer for each draw
  unsigned d_generation = 0;
  uint64_t d_uploaded = 0;
  RProgram d_programs[SHADE_VARIANTS];
  RProgram* d_programInUse = nullptr;
  // Uniform values shared by all variants; the stamp grows with every change.
  glm::mat4 d_mvp{1.0f}, d_modelview{1.0f};
  float d_pixel[2] = {0, 0}, d_fogColour[3] = {0, 0, 0}, d_fogRange[2] = {0, 1};
  float d_ambient[3] = {0, 0, 0};
  int d_lightCount = 0;
  float d_lightVec[MAX_ACTIVE_LIGHTS * 4] = {}, d_lightColour[MAX_ACTIVE_LIGHTS * 3] = {},
        d_lightRange[MAX_ACTIVE_LIGHTS * 2] = {};
  glm::mat4 d_worldNormal{1.0f};  // the world's inverse transpose, for normals
  unsigned d_uniformStamp = 1;

  struct RTarget { unsigned fbo = 0, depth = 0; };
  std::unordered_map<unsigned, RTarget> d_targets;  // by texture name
  unsigned d_target = 0;                           // 0: the screen

  // batch
  std::vector<RVertex> d_batch;
  std::vector<R3DVertex> d_batch3;
  bool d_batchIs3D = false;
  std::vector<uint32_t> d_indices;
  int d_batchMode = 0;  // GL primitive mode of the batch
  unsigned d_batchTexture = 0;
  int d_drawCalls = 0, d_drawCallsLast = 0;
};

CGraphicsDevice& Device();

// Device colour 0xAARRGGBB of a script colour (red in the low byte) and an
// alpha real (1 opaque).
uint32_t DeviceColour(int colour, double alpha);
