#pragma once
// 3D models: lists of drawing steps, recorded into kept vertex buffers the
// first time they are drawn, saved and loaded as text.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsRecorder.h"

// Entry kinds.
enum : int {
  MODEL_BEGIN = 0, MODEL_END, MODEL_VERTEX, MODEL_VERTEX_COLOUR, MODEL_VERTEX_TEXTURE, MODEL_VERTEX_TEXTURE_COLOUR,
  MODEL_VERTEX_NORMAL, MODEL_VERTEX_NORMAL_COLOUR, MODEL_VERTEX_NORMAL_TEXTURE, MODEL_VERTEX_NORMAL_TEXTURE_COLOUR,
  MODEL_BLOCK, MODEL_CYLINDER, MODEL_CONE, MODEL_ELLIPSOID, MODEL_WALL, MODEL_FLOOR
};

struct REntry {
  int kind = 0;
  std::array<double, 10> val{};
};

class C3D_Model {
 public:
  C3D_Model() { Create(); }
  void Create();
  // Removes the entries; the recorded mesh stays.
  void Clear();
  bool LoadFromFile(const std::string& fname);
  bool SaveToFile(const std::string& fname) const;
  // The text form and its reader, for files and for tests.
  std::string SaveToText() const;
  bool LoadFromText(const std::string& text);
  void AddEntry(int kind, std::initializer_list<double> values);
  void Draw(double x, double y, double z, int texture);
  void Destroy();

  int i_numb = 0;
  std::vector<REntry> i_val;
  std::unique_ptr<CGraphicsRecorder> m_pMesh;
  bool m_fixedColour = false;  // no vertex of the mesh takes the drawing colour
};

// The model table: a model id is its index; slots may be empty.
int ModelCreate();
void ModelDestroy(int id);
// Null for an id that names no model.
C3D_Model* ModelGet(int id);
int ModelSlots();
void ModelDestroyAll();

// One real as the text form writes it: fixed with four decimals after
// rounding to ten significant digits.
std::string ModelFormatReal(double v);
