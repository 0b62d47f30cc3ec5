#pragma once
// The recorded geometry of a 3D model: triangles, lines and points as plain
// lists, turned into vertex buffers kept on the GPU the first time they are
// drawn and kept until the geometry changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Graphics_Device.h"

// One link of a chain of kept vertex buffers.
class CVBufferList {
 public:
  std::unique_ptr<CVBufferList> m_pNext;
  int m_pPrimCount = 0;     // vertices in this buffer
  unsigned m_pVBuffer = 0;  // the device's buffer
};

class CGraphicsRecorder {
 public:
  CGraphicsRecorder() { Create(); }
  ~CGraphicsRecorder() { Destroy(); }
  CGraphicsRecorder(const CGraphicsRecorder&) = delete;
  CGraphicsRecorder& operator=(const CGraphicsRecorder&) = delete;

  void Create();
  void Destroy();
  // Appends a primitive of the builder's kinds (1..6) as plain lists.
  void AddPrims(int kind, int n, const R3DVertex* vertices);
  void SetColour(uint32_t colour);
  uint32_t GetColour() const { return m_GlobalColour; }
  // Every vertex in the old drawing colour gets the new one; the buffers are
  // made again at the next draw.
  void ChangeColour(uint32_t colour);
  // Draws at (x, y, z) moved first, then through the world transformation.
  void Draw(int texture, double x, double y, double z);

  std::vector<R3DVertex> m_pTriangleVB;
  size_t m_ActTriSpace = 0;
  int m_NumTriVerts = 0;
  std::vector<R3DVertex> m_pLineVB;
  size_t m_ActLineSpace = 0;
  int m_NumLineVerts = 0;
  std::vector<R3DVertex> m_pPointVB;
  size_t m_ActPointSpace = 0;
  int m_NumPointVerts = 0;
  uint32_t m_GlobalColour = 0xFFFFFFFE;
  std::unique_ptr<CVBufferList> m_pTriangleVBuffer, m_pLineVBuffer, m_pPointVBuffer;

 private:
  void ReleaseBuffers();
  unsigned m_generation = 0;  // the device's, when the buffers were made
};
