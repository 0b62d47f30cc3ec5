/*
 * Collects a model's triangles, lines and points in three growable vertex arrays, turning strips
 * and fans into plain lists as they arrive, and on the first Draw copies each array into a chain
 * of device vertex buffers that later draws reuse. Each list has a used count and a reserved
 * space; Grow, Put and Recolour work on the arrays, and DrawList builds and draws a chain. A chain
 * lives until ReleaseBuffers, which Destroy and ChangeColour call, and which Draw calls when the
 * device's generation has moved on, so that buffers of a lost device are dropped without being
 * deleted.
 */
#include "graphics/GraphicsRecorder.h"

#include <algorithm>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Texture.h"

namespace {
// Makes room for `add` more vertices: the first time exactly that many, then
// by doubling.
void Grow(std::vector<R3DVertex>& a, size_t& space, int used, size_t add) {
  size_t need = static_cast<size_t>(used) + add;
  if (need <= space) return;
  // From empty, the space becomes exactly add; otherwise it doubles until it covers used + add.
  // For example, space 4, used 4 and add 5 need 9, so the space grows 4 → 8 → 16.
  size_t s = space == 0 ? add : space;
  while (s < need) s *= 2;
  // This is resize, not reserve: Put writes by index, so the slots must already exist.
  a.resize(s);
  space = s;
}

// There is no bounds check here: callers first Grow by the number of Puts that follow.
void Put(std::vector<R3DVertex>& a, int& used, const R3DVertex& v) { a[static_cast<size_t>(used++)] = v; }

void Recolour(std::vector<R3DVertex>& a, int used, uint32_t from, uint32_t to) {
  for (int i = 0; i < used; ++i)
    if (a[static_cast<size_t>(i)].colour == from) a[static_cast<size_t>(i)].colour = to;
}

// The kept buffers of one list, made on first use: chunks of at most `chunk`
// vertices, each a whole number of primitives.
void DrawList(int kind, std::vector<R3DVertex>& a, size_t& space, int used, std::unique_ptr<CVBufferList>& chain,
              size_t chunk, unsigned texture) {
  // An empty list makes no chain and draws nothing.
  if (used <= 0) return;
  // The chain is built once and then reused as it is; vertices added afterwards reach the device
  // only after ReleaseBuffers has emptied the chain.
  if (!chain) {
    // The array is trimmed to the used vertices and that is recorded as the space, so a later Grow
    // doubles from there.
    a.resize(static_cast<size_t>(used));
    a.shrink_to_fit();
    space = a.size();
    std::unique_ptr<CVBufferList>* link = &chain;
    for (size_t start = 0; start < a.size(); start += chunk) {
      size_t n = std::min(chunk, a.size() - start);
      unsigned buffer = Device().CreateVertexBuffer(a.data() + start, n);
      // A failed buffer ends the chain early: the buffers made so far are drawn and the rest are
      // not. If the very first buffer fails, the chain stays empty and the next Draw tries again.
      if (buffer == 0) break;
      *link = std::make_unique<CVBufferList>();
      (*link)->m_pPrimCount = static_cast<int>(n);
      (*link)->m_pVBuffer = buffer;
      link = &(*link)->m_pNext;
    }
  }
  for (CVBufferList* l = chain.get(); l; l = l->m_pNext.get())
    Device().DrawVertexBuffer(kind, l->m_pVBuffer, l->m_pPrimCount, texture);
}
}  // namespace

void CGraphicsRecorder::Create() {
  m_pTriangleVB.clear();
  m_pLineVB.clear();
  m_pPointVB.clear();
  m_ActTriSpace = m_ActLineSpace = m_ActPointSpace = 0;
  m_NumTriVerts = m_NumLineVerts = m_NumPointVerts = 0;
  // The low bit, D3D_OWN_COLOUR, is clear here, as it is in every drawing colour that SetColour
  // and ChangeColour store.
  m_GlobalColour = 0xFFFFFFFE;
}

void CGraphicsRecorder::Destroy() {
  // Create only empties the arrays, so the chains are released before it.
  ReleaseBuffers();
  Create();
}

void CGraphicsRecorder::ReleaseBuffers() {
  // Buffers of a device that is gone went with it.
  bool live = m_generation == Device().Generation();
  for (auto* chain : {&m_pTriangleVBuffer, &m_pLineVBuffer, &m_pPointVBuffer}) {
    for (CVBufferList* l = chain->get(); l && live; l = l->m_pNext.get()) Device().DeleteVertexBuffer(l->m_pVBuffer);
    // Unlinked one by one, so a long chain does not recurse deeply.
    std::unique_ptr<CVBufferList> next = std::move(*chain);
    while (next) next = std::move(next->m_pNext);
  }
}

void CGraphicsRecorder::AddPrims(int kind, int n, const R3DVertex* v) {
  if (n <= 0) return;
  size_t count = static_cast<size_t>(n);
  switch (kind) {
    case PRIM_POINTLIST:
      Grow(m_pPointVB, m_ActPointSpace, m_NumPointVerts, count);
      for (int i = 0; i < n; ++i) Put(m_pPointVB, m_NumPointVerts, v[i]);
      break;
    case PRIM_LINELIST:
      Grow(m_pLineVB, m_ActLineSpace, m_NumLineVerts, count);
      for (int i = 0; i < n; ++i) Put(m_pLineVB, m_NumLineVerts, v[i]);
      break;
    case PRIM_LINESTRIP:
      if (n < 2) return;
      // A strip of n points becomes n - 1 separate segments of two vertices each; n = 3 gives
      // (0,1) and (1,2).
      Grow(m_pLineVB, m_ActLineSpace, m_NumLineVerts, (count - 1) * 2);
      for (int k = 0; k + 1 < n; ++k) {
        Put(m_pLineVB, m_NumLineVerts, v[k]);
        Put(m_pLineVB, m_NumLineVerts, v[k + 1]);
      }
      break;
    case PRIM_TRIANGLELIST:
      Grow(m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, count);
      for (int i = 0; i < n; ++i) Put(m_pTriangleVB, m_NumTriVerts, v[i]);
      break;
    case PRIM_TRIANGLESTRIP:
      if (n < 3) return;
      // A strip gives n - 2 triangles of three vertices: n = 4 gives (0,1,2) and then, reversed,
      // (3,2,1), so both keep the same facing.
      Grow(m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, (count - 2) * 3);
      for (int k = 0; k + 2 < n; ++k) {
        // Every other triangle of a strip runs the other way round.
        bool even = k % 2 == 0;
        Put(m_pTriangleVB, m_NumTriVerts, v[even ? k : k + 2]);
        Put(m_pTriangleVB, m_NumTriVerts, v[k + 1]);
        Put(m_pTriangleVB, m_NumTriVerts, v[even ? k + 2 : k]);
      }
      break;
    case PRIM_TRIANGLEFAN:
      if (n < 3) return;
      // A fan of n vertices gives n - 2 triangles that share v[0]: n = 5 gives (0,1,2), (0,2,3)
      // and (0,3,4).
      Grow(m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, (count - 2) * 3);
      for (int k = 1; k + 1 < n; ++k) {
        Put(m_pTriangleVB, m_NumTriVerts, v[0]);
        Put(m_pTriangleVB, m_NumTriVerts, v[k]);
        Put(m_pTriangleVB, m_NumTriVerts, v[k + 1]);
      }
      break;
    // Unknown kinds are dropped.
    default: break;
  }
}

// Clearing the own-colour bit keeps the drawing colour distinct from vertices with a colour of
// their own, which carry that bit.
void CGraphicsRecorder::SetColour(uint32_t colour) { m_GlobalColour = colour & ~D3D_OWN_COLOUR; }

void CGraphicsRecorder::ChangeColour(uint32_t colour) {
  uint32_t to = colour & ~D3D_OWN_COLOUR;
  // Own-colour vertices carry the bit and so never equal from; only vertices still in the old
  // drawing colour change.
  Recolour(m_pTriangleVB, m_NumTriVerts, m_GlobalColour, to);
  Recolour(m_pLineVB, m_NumLineVerts, m_GlobalColour, to);
  Recolour(m_pPointVB, m_NumPointVerts, m_GlobalColour, to);
  // The buffers still hold the old colours, so they are dropped and the next Draw rebuilds them.
  ReleaseBuffers();
  m_GlobalColour = to;
}

void CGraphicsRecorder::Draw(int texture, double x, double y, double z) {
  CGraphicsDevice& d = Device();
  if (m_generation != d.Generation()) {
    ReleaseBuffers();  // only forgets them: their device is gone
    m_generation = d.Generation();
  }
  glm::mat4 world = d.World();
  // The model is moved first, then the world transformation applies.
  d.SetWorld(world * D3DTranslation(x, y, z));
  // The repeat setting is saved here and restored after the draws; while they run, repeat is on.
  bool repeat = d.Settings().textureRepeat;
  d.SetTextureRepeat(true);
  unsigned name = TextureName(texture);
  // Each chunk holds at most MaxPrimitiveCount primitives' worth of vertices: three per triangle,
  // two per line and one per point.
  size_t most = static_cast<size_t>(d.MaxPrimitiveCount());
  DrawList(PRIM_TRIANGLELIST, m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, m_pTriangleVBuffer, 3 * most, name);
  DrawList(PRIM_LINELIST, m_pLineVB, m_ActLineSpace, m_NumLineVerts, m_pLineVBuffer, 2 * most, name);
  DrawList(PRIM_POINTLIST, m_pPointVB, m_ActPointSpace, m_NumPointVerts, m_pPointVBuffer, most, name);
  d.SetTextureRepeat(repeat);
  d.SetWorld(world);
}
