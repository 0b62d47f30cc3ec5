/*
 * Keeps 3D models in a pool addressed by slot numbers. Each model is a list of entries, each a
 * kind plus a fixed array of numbers, that can be saved to and read from a text form. The text
 * holds the version 100, the entry count, and then one line per entry with the kind and every
 * value written by ModelFormatReal; loading reads it back through a strict number reader. Drawing
 * a model replays its entries through the 3D builder into a recorder on first use and then draws
 * that recorder, recolouring it when the drawing colour has changed unless every vertex has its
 * own colour.
 */
#include "graphics/Graphics_3D_Model.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Util.h"
#include "platform/Platform_File.h"

namespace {
// Never destroyed: models left at exit would otherwise release their
// buffers through a device that may already be gone.
std::vector<std::unique_ptr<C3D_Model>>& g_models = *new std::vector<std::unique_ptr<C3D_Model>>;

constexpr int kModelVersion = 100;

// Whitespace-separated numbers, as a text file reads them.
class CNumberReader {
 public:
  // The reader holds a reference to the text, which must outlive it.
  explicit CNumberReader(const std::string& text) : r_text(text) {}
  bool Integer(long long& out) {
    std::string t;
    if (!Token(t)) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A token is an optional sign followed by 1 to 18 digits, so the value always fits a long
    // long; "12a" or "-" alone fails.
    if (i == t.size() || t.size() - i > 18) return false;
    for (size_t k = i; k < t.size(); ++k)
      if (t[k] < '0' || t[k] > '9') return false;
    out = std::strtoll(t.c_str(), nullptr, 10);
    return true;
  }
  bool Real(double& out) {
    std::string t;
    if (!Token(t)) return false;
    // Plain decimal numbers only: no hexadecimal, infinities or NaNs.
    for (char c : t)
      if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    // The whole token must parse and the result must be finite: "1e999" overflows to infinity and
    // fails, and "1.2.3" stops early and fails.
    return end == t.c_str() + t.size() && std::isfinite(out);
  }

 private:
  bool Token(std::string& t) {
    while (r_pos < r_text.size() && std::strchr(" \t\r\n", r_text[r_pos]) && r_text[r_pos] != '\0') ++r_pos;
    size_t start = r_pos;
    while (r_pos < r_text.size() && !std::strchr(" \t\r\n", r_text[r_pos])) ++r_pos;
    if (r_pos == start) return false;
    t.assign(r_text, start, r_pos - start);
    return true;
  }
  const std::string& r_text;
  size_t r_pos = 0;
};

// This returns true as soon as one vertex lacks the own-colour bit, that is, follows the drawing
// colour.
bool HasDrawingColour(const std::vector<R3DVertex>& a, int used) {
  for (int i = 0; i < used; ++i)
    if (!(a[static_cast<size_t>(i)].colour & D3D_OWN_COLOUR)) return true;
  return false;
}
}  // namespace

std::string ModelFormatReal(double v) {
  // Infinities and NaNs are written as zero.
  if (!std::isfinite(v)) return "0.0000";
  // Ten significant digits, then four decimals, both rounded in decimal with
  // halves away from zero.
  char buf[64];
  // For 3.14159265 this gives 3.141592650e+00, so digits is 3141592650 and exponent is 0.
  std::snprintf(buf, sizeof buf, "%.9e", std::fabs(v));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 9);
  int exponent = std::atoi(buf + 12);
  // From 10^10 up there are more than ten integer digits; for example, 1.5e10 is written
  // 1.500000000E+10.
  if (exponent >= 10) {
    // More integer digits than fit the ten: the scientific form.
    std::snprintf(buf, sizeof buf, "%.9E", v);
    std::string s = buf;
    size_t e = s.find('E');
    // E+015 style exponents vary by library; keep the shortest.
    std::string mant = s.substr(0, e), ex = s.substr(e + 2);
    while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
    mant += 'E';
    mant += s[e + 1];
    mant += ex;
    return mant;
  }
  // digits stand for the integer D x 10^(exponent - 9); N := D x 10^(exponent - 5)
  // rounded is the value in units of the fourth decimal.
  int shift = 5 - exponent;  // digits of D to drop
  std::string n;
  // Large numbers keep all ten digits and are padded with zeros: 12345678.9 has exponent 7 and
  // shift -2, so it becomes 123456789000 in units of 0.0001, written 12345678.9000.
  if (shift <= 0) {
    n = digits + std::string(static_cast<size_t>(-shift), '0');
  } else if (shift <= 10) {
    // This keeps 10 - shift digits and rounds on the first dropped one: for 3.14159265, shift 5
    // keeps 31415, and the next digit, 9, rounds it to 31416, written 3.1416.
    n = digits.substr(0, static_cast<size_t>(10 - shift));
    if (digits[static_cast<size_t>(10 - shift)] >= '5') {
      int i = static_cast<int>(n.size()) - 1;
      while (i >= 0 && n[static_cast<size_t>(i)] == '9') n[static_cast<size_t>(i--)] = '0';
      if (i >= 0)
        ++n[static_cast<size_t>(i)];
      else
        n.insert(n.begin(), '1');
    }
  }
  // An exponent below -5 leaves n empty, so values under 0.00001 become zero.
  size_t first = n.find_first_not_of('0');
  n = first == std::string::npos ? "" : n.substr(first);
  bool zero = n.empty();
  // The number is padded to at least five digits so there is one before the point: 42 becomes
  // 00042, written 0.0042.
  if (n.size() < 5) n.insert(0, 5 - n.size(), '0');
  // A value that rounds to zero loses its sign, so -0.00001 is written 0.0000 rather than -0.0000.
  std::string out = v < 0 && !zero ? "-" : "";
  out.append(n, 0, n.size() - 4);
  out += '.';
  out.append(n, n.size() - 4, 4);
  return out;
}

void C3D_Model::Create() {
  i_numb = 0;
  i_val.clear();
  m_pMesh.reset();
  m_fixedColour = false;
}

// Clear keeps the recorded mesh; Destroy also drops it.
void C3D_Model::Clear() {
  i_numb = 0;
  i_val.clear();
}

void C3D_Model::Destroy() {
  Clear();
  m_pMesh.reset();
}

void C3D_Model::AddEntry(int kind, std::initializer_list<double> values) {
  REntry e;
  e.kind = kind;
  size_t i = 0;
  for (double v : values)
    if (i < e.val.size()) e.val[i++] = v;
  i_val.push_back(e);
  // i_numb mirrors the number of entries.
  i_numb = static_cast<int>(i_val.size());
}

std::string C3D_Model::SaveToText() const {
  // Lines end in CR LF.
  std::string out = std::to_string(kModelVersion) + "\r\n" + std::to_string(i_numb) + "\r\n";
  for (int i = 0; i < i_numb; ++i) {
    const REntry& e = i_val[static_cast<size_t>(i)];
    out += std::to_string(e.kind);
    // Every slot of the value array is written, whether or not the kind uses it, so each line has
    // the same number of fields.
    for (double v : e.val) {
      out += ' ';
      out += ModelFormatReal(v);
    }
    out += "\r\n";
  }
  return out;
}

bool C3D_Model::SaveToFile(const std::string& fname) const {
  // An empty name fails without writing; otherwise FileWriteAtomic does the writing.
  return !fname.empty() && FileWriteAtomic(fname, SaveToText());
}

bool C3D_Model::LoadFromText(const std::string& text) {
  Clear();
  CNumberReader in(text);
  long long version = 0, count = 0;
  // Only version 100 is read.
  if (!in.Integer(version) || version != kModelVersion) return false;
  if (!in.Integer(count)) return false;
  // A count of zero or below loads as an empty model and succeeds.
  if (count <= 0) return true;
  // Every entry takes more than a byte, so a count above the size of the
  // whole file cannot come from a file that was merely cut short: it is
  // damaged, and not a request for that much memory.
  if (static_cast<unsigned long long>(count) > text.size()) return false;
  // Entries start as defaults and are filled in order. If reading fails, the model keeps count
  // entries, with the unread ones still default.
  i_val.assign(static_cast<size_t>(count), REntry{});
  i_numb = static_cast<int>(count);
  for (REntry& e : i_val) {
    long long kind = 0;
    // Kinds must fit an int, and each value must read as a plain finite real.
    if (!in.Integer(kind) || kind < INT32_MIN || kind > INT32_MAX) return false;
    e.kind = static_cast<int>(kind);
    for (double& v : e.val)
      if (!in.Real(v)) {
        v = 0;
        return false;
      }
  }
  return true;
}

bool C3D_Model::LoadFromFile(const std::string& fname) {
  Clear();
  // An empty name or a failed read leaves the model empty and returns false.
  std::optional<std::string> text = fname.empty() ? std::nullopt : FileReadAll(fname);
  if (!text) return false;
  return LoadFromText(*text);
}

void C3D_Model::Draw(double x, double y, double z, int texture) {
  // Recording goes through the one builder; a model inside a recording
  // would mix the two.
  if (D3DRecorder()) return;
  uint32_t colour = DrawCurrentColour() & ~D3D_OWN_COLOUR;
  if (!m_pMesh) {
    // On the first draw the entries are replayed through the builder with this recorder set, so
    // every primitive and shape lands in the mesh instead of on screen.
    m_pMesh = std::make_unique<CGraphicsRecorder>();
    D3DSetRecorder(m_pMesh.get());
    // The mesh starts in the current drawing colour, which is the colour the replayed
    // drawing-colour vertices take.
    m_pMesh->SetColour(colour);
    for (int i = 0; i < i_numb; ++i) {
      const REntry& e = i_val[static_cast<size_t>(i)];
      const auto& a = e.val;
      switch (e.kind) {
        case MODEL_BEGIN: D3DPrimitiveBegin(RoundInt(a[0]), texture); break;
        case MODEL_END: D3DPrimitiveEnd(); break;
        // Each entry kind picks which values are read; normals and texture coordinates that are
        // not given are zero.
        case MODEL_VERTEX: D3DVertex(a[0], a[1], a[2], 0, 0, 0, 0, 0); break;
        case MODEL_VERTEX_COLOUR: D3DVertexColour(a[0], a[1], a[2], 0, 0, 0, 0, 0, RoundInt(a[3]), a[4]); break;
        case MODEL_VERTEX_TEXTURE: D3DVertex(a[0], a[1], a[2], 0, 0, 0, a[3], a[4]); break;
        case MODEL_VERTEX_TEXTURE_COLOUR:
          D3DVertexColour(a[0], a[1], a[2], 0, 0, 0, a[3], a[4], RoundInt(a[5]), a[6]);
          break;
        case MODEL_VERTEX_NORMAL: D3DVertex(a[0], a[1], a[2], a[3], a[4], a[5], 0, 0); break;
        case MODEL_VERTEX_NORMAL_COLOUR:
          D3DVertexColour(a[0], a[1], a[2], a[3], a[4], a[5], 0, 0, RoundInt(a[6]), a[7]);
          break;
        case MODEL_VERTEX_NORMAL_TEXTURE: D3DVertex(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
          D3DVertexColour(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], RoundInt(a[8]), a[9]);
          break;
        case MODEL_BLOCK: D3DDrawBlock(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7]); break;
        case MODEL_CYLINDER:
          D3DDrawCylinder(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7], IsTrue(a[8]), RoundInt(a[9]));
          break;
        case MODEL_CONE:
          D3DDrawCone(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7], IsTrue(a[8]), RoundInt(a[9]));
          break;
        case MODEL_ELLIPSOID:
          D3DDrawEllipsoid(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7], RoundInt(a[8]));
          break;
        case MODEL_WALL: D3DDrawWall(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7]); break;
        case MODEL_FLOOR: D3DDrawFloor(a[0], a[1], a[2], a[3], a[4], a[5], texture, a[6], a[7]); break;
        default: break;
      }
    }
    // The recorder is unset before drawing, so the mesh's own Draw goes to the device.
    D3DSetRecorder(nullptr);
    const CGraphicsRecorder& m = *m_pMesh;
    // If no vertex follows the drawing colour, recolouring would change nothing, so it is never
    // tried.
    m_fixedColour = !HasDrawingColour(m.m_pTriangleVB, m.m_NumTriVerts) &&
                    !HasDrawingColour(m.m_pLineVB, m.m_NumLineVerts) &&
                    !HasDrawingColour(m.m_pPointVB, m.m_NumPointVerts);
  } else if (!m_fixedColour && m_pMesh->GetColour() != colour) {
    m_pMesh->ChangeColour(colour);
  }
  m_pMesh->Draw(texture, x, y, z);
}

int ModelCreate() {
  size_t slot = 0;
  while (slot < g_models.size() && g_models[slot]) ++slot;
  // With no free slot, sixteen more are added: when 16 slots are full, the next id is 16 and slots
  // 17 to 31 wait empty.
  if (slot == g_models.size()) g_models.resize(g_models.size() + 16);
  g_models[slot] = std::make_unique<C3D_Model>();
  return static_cast<int>(slot);
}

void ModelDestroy(int id) {
  // Out-of-range or already empty ids are ignored.
  if (!ModelGet(id)) return;
  g_models[static_cast<size_t>(id)].reset();
}

C3D_Model* ModelGet(int id) {
  if (id < 0 || static_cast<size_t>(id) >= g_models.size()) return nullptr;
  return g_models[static_cast<size_t>(id)].get();
}

int ModelSlots() { return static_cast<int>(g_models.size()); }

// This drops every model and, with each, its recorded mesh and that mesh's buffers.
void ModelDestroyAll() { g_models.clear(); }
