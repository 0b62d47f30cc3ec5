// Models: the table, the text form byte for byte, damaged files, recording
// once and recolouring, and vertices that are not sent again.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/graphics3d/D3D_Fixture.h"

namespace {
namespace fs = std::filesystem;

// Each process gets its own directory under the temp path, so test runs going on at the same time
// don't overwrite each other's files. create_directories does nothing when the directory already
// exists.
fs::path Scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("quillon-d3d-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / name;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is flushed and closed at the end of the statement, before any later read.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A red-and-blue model: a triangle in the drawing colour and one of its own.
int TwoTriangles() {
  int m = static_cast<int>(CallReal("d3d_model_create", {}));
  // The first three vertices take the drawing colour at draw time. The last three carry their own
  // green, with alpha 1.
  Call("d3d_model_primitive_begin", {m * 1.0, 4.0});
  Call("d3d_model_vertex", {m * 1.0, 10.0, 10.0, 0.0});
  Call("d3d_model_vertex", {m * 1.0, 40.0, 10.0, 0.0});
  Call("d3d_model_vertex", {m * 1.0, 10.0, 50.0, 0.0});
  Call("d3d_model_vertex_color", {m * 1.0, 50.0, 10.0, 0.0, 0x00FF00 * 1.0, 1.0});
  Call("d3d_model_vertex_color", {m * 1.0, 90.0, 10.0, 0.0, 0x00FF00 * 1.0, 1.0});
  Call("d3d_model_vertex_color", {m * 1.0, 90.0, 50.0, 0.0, 0x00FF00 * 1.0, 1.0});
  Call("d3d_model_primitive_end", {m * 1.0});
  return m;
}
}  // namespace

TEST_F(D3DTest, ModelTableReusesTheLowestSlotAndIgnoresBadIds) {
  EXPECT_EQ(CallReal("d3d_model_create", {}), 0);
  // Ids are the lowest free slots. The table starts at 16 slots and reaches 32 once a 17th model
  // (id 16) is created.
  EXPECT_EQ(CallReal("d3d_model_create", {}), 1);
  EXPECT_EQ(ModelSlots(), 16);
  Call("d3d_model_destroy", {0.0});
  EXPECT_EQ(ModelGet(0), nullptr);
  EXPECT_EQ(CallReal("d3d_model_create", {}), 0);
  for (int i = 2; i < 17; ++i) EXPECT_EQ(CallReal("d3d_model_create", {}), i);
  EXPECT_EQ(ModelSlots(), 32);
  // Ids naming nothing: no effect, result 0.
  for (double id : {-1.0, 20.0, 1000.0}) {
    Call("d3d_model_vertex", {id, 0.0, 0.0, 0.0});
    Call("d3d_model_draw", {id, 0.0, 0.0, 0.0, -1.0});
    EXPECT_EQ(CallReal("d3d_model_save", {id, S(Scratch("none.d3d").string())}), 0);
    EXPECT_EQ(CallReal("d3d_model_load", {id, S(Scratch("none.d3d").string())}), 0);
  }
  Call("d3d_model_block", {1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2.0, 2.0});
  // One block call adds exactly one entry, and clear brings the count back to 0.
  ASSERT_EQ(ModelGet(1)->i_numb, 1);
  Call("d3d_model_clear", {1.0});
  EXPECT_EQ(ModelGet(1)->i_numb, 0);
}

TEST_F(D3DTest, ModelFileIsWrittenExactlyAndRoundTrips) {
  int m = static_cast<int>(CallReal("d3d_model_create", {}));
  Call("d3d_model_primitive_begin", {m * 1.0, 5.0});
  Call("d3d_model_vertex_normal_texture_color",
       {m * 1.0, 1.5, -2.25, 1234567.891, 0.0, 0.0, 1.0, 0.123456, 0.00005, 0xFF8040 * 1.0, 0.3});
  Call("d3d_model_cylinder", {m * 1.0, -0.00004, 2.0, 3.0, 4.0, 5.0, 6.0, 1.0, 2.0, 1.0, 24.0});
  Call("d3d_model_primitive_end", {m * 1.0});
  fs::path file = Scratch("model.d3d");
  // The expected file is version 100, the entry count, then for each entry the kind and ten values
  // with four decimals, each line ending in CRLF. For example, 0.123456 becomes 0.1235, 0.00005
  // rounds away from zero to 0.0001, and colour 0xFF8040 is written as 16744512.
  ASSERT_EQ(CallReal("d3d_model_save", {m * 1.0, S(file.string())}), 1);
  const std::string expected =
      "100\r\n"
      "4\r\n"
      "0 5.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
      "9 1.5000 -2.2500 1234567.8910 0.0000 0.0000 1.0000 0.1235 0.0001 16744512.0000 0.3000\r\n"
      "11 0.0000 2.0000 3.0000 4.0000 5.0000 6.0000 1.0000 2.0000 1.0000 24.0000\r\n"
      "1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n";
  std::string got = ReadFile(file);
  EXPECT_EQ(got, expected);

  int other = static_cast<int>(CallReal("d3d_model_create", {}));
  ASSERT_EQ(CallReal("d3d_model_load", {other * 1.0, S(file.string())}), 1);
  fs::path again = Scratch("again.d3d");
  ASSERT_EQ(CallReal("d3d_model_save", {other * 1.0, S(again.string())}), 1);
  // Loading and saving again must give the same bytes, so reading loses nothing that writing
  // keeps.
  EXPECT_EQ(ReadFile(again), got);

  // Rounding to ten significant digits, then four decimals.
  for (auto [v, text] : {std::pair{0.0, "0.0000"}, {-0.0, "0.0000"}, {-0.00004, "0.0000"}, {-0.00005, "-0.0001"},
                         {99999.99996, "100000.0000"}, {123456789.0123, "123456789.0000"},
                         {1234567890.6, "1234567891.0000"}, {1e12, "1.000000000E+12"}, {-2.5e-7, "0.0000"}})
    EXPECT_EQ(ModelFormatReal(v), text) << v;
}

TEST_F(D3DTest, DamagedModelFilesFailWithoutGreatAllocations) {
  struct RCase { const char* what; std::string text; bool ok; int entries; };
  const std::string line = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  // The entries column shows that a load empties the model first: even "wrong version" leaves 0
  // entries, not the block added before it. Loose spacing, tabs, bare LF and a missing last
  // newline are all accepted.
  const RCase cases[] = {
      {"good", "100\r\n2\r\n" + line + line, true, 2},
      {"loose spacing", " 100 \n 1\n2 1\t2 3 0 0 0 0 0 0 0", true, 1},
      {"wrong version", "101\r\n1\r\n" + line, false, 0},
      {"empty", "", false, 0},
      {"no count", "100\r\n", false, 0},
      {"negative count", "100\r\n-5\r\n", true, 0},
      // The announced entries are kept, those not read all zero.
      {"truncated", "100\r\n3\r\n" + line + "2 1 2", false, 3},
      {"not a number", "100\r\n2\r\n" + line + "2 1 x 3 0 0 0 0 0 0 0\r\n", false, 2},
      {"real kind", "100\r\n1\r\n2.5 1 2 3 0 0 0 0 0 0 0\r\n", false, 1},
      {"infinity", "100\r\n1\r\n2 inf 2 3 0 0 0 0 0 0 0\r\n", false, 1},
      {"huge count", "100\r\n2000000000\r\n" + line, false, 0},
      {"huge version", "99999999999999999999999\r\n", false, 0},
  };
  fs::path file = Scratch("bad.d3d");
  int m = static_cast<int>(CallReal("d3d_model_create", {}));
  for (const RCase& c : cases) {
    // Each case starts from a model with one block entry, so a wrong count can't come from the
    // previous case.
    Call("d3d_model_block", {m * 1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 1.0, 1.0});
    WriteFile(file, c.text);
    EXPECT_EQ(CallReal("d3d_model_load", {m * 1.0, S(file.string())}), c.ok ? 1 : 0) << c.what;
    EXPECT_EQ(ModelGet(m)->i_numb, c.entries) << c.what;
    // In both "truncated" ("2 1 2") and "not a number" ("2 1 x"), reading stops before the second
    // entry's third value, so it stays 0.
    if (c.entries >= 2 && !c.ok) {
      // The second entry: "not a number" stops at its third value.
      EXPECT_EQ(ModelGet(m)->i_val[1].val[2], 0) << c.what;
    }
  }
  // The last case leaves an empty vector as well as a zero count, so no storage is kept.
  EXPECT_EQ(ModelGet(m)->i_val.size(), 0u);
  EXPECT_EQ(CallReal("d3d_model_load", {m * 1.0, S(Scratch("missing.d3d").string())}), 0);
  // A real argument in place of a file name fails instead of being turned into a path.
  EXPECT_EQ(CallReal("d3d_model_load", {m * 1.0, 5.0}), 0);  // a real names no file
}

TEST_F(D3DTest, ModelIsRecordedOnceAndRecolouredByDrawingColour) {
  int m = TwoTriangles();
  DrawSetColour(0x0000FF);  // red
  Call("d3d_model_draw", {m * 1.0, 0.0, 0.0, 0.0, -1.0});
  TBitmap32 f = Frame();
  // (15, 15) is inside the triangle that takes the drawing colour, and (85, 15) is inside the
  // green one.
  EXPECT_TRUE(Near(f.GetPixel(15, 15), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(15, 15));
  EXPECT_TRUE(Near(f.GetPixel(85, 15), TColor32{0, 255, 0, 255})) << Show(f.GetPixel(85, 15));

  // Entries added after the first draw change nothing.
  Call("d3d_model_block", {m * 1.0, 0.0, 30.0, 0.0, 96.0, 64.0, 0.0, 1.0, 1.0});
  ClearTarget(0, 1);
  DrawSetColour(0xFF0000);  // blue
  uint64_t before = Device().UploadedBytes();
  Call("d3d_model_draw", {m * 1.0, 0.0, 0.0, 0.0, -1.0});
  f = Frame();
  EXPECT_TRUE(Near(f.GetPixel(15, 15), TColor32{255, 0, 0, 255})) << Show(f.GetPixel(15, 15));
  EXPECT_TRUE(Near(f.GetPixel(85, 15), TColor32{0, 255, 0, 255})) << Show(f.GetPixel(85, 15));
  EXPECT_TRUE(Near(f.GetPixel(15, 55), TColor32{0, 0, 0, 255})) << Show(f.GetPixel(15, 55));
  // The recolouring sent the six vertices again; drawing again in the same
  // colour, moved, sends nothing.
  EXPECT_EQ(Device().UploadedBytes() - before, 6 * sizeof(R3DVertex));
  before = Device().UploadedBytes();
  Call("d3d_model_draw", {m * 1.0, 2.0, 3.0, 0.0, -1.0});
  // Flush makes any upload still waiting show in the count before it is compared.
  Device().Flush();
  EXPECT_EQ(Device().UploadedBytes(), before);

  // A model with only its own colours is never recoloured.
  int own = static_cast<int>(CallReal("d3d_model_create", {}));
  Call("d3d_model_primitive_begin", {own * 1.0, 1.0});
  Call("d3d_model_vertex_color", {own * 1.0, 5.0, 5.0, 0.0, 0x00FF00 * 1.0, 1.0});
  Call("d3d_model_primitive_end", {own * 1.0});
  Call("d3d_model_draw", {own * 1.0, 0.0, 0.0, 0.0, -1.0});
  DrawSetColour(0x0000FF);
  before = Device().UploadedBytes();
  Call("d3d_model_draw", {own * 1.0, 0.0, 0.0, 0.0, -1.0});
  // With no vertex in the drawing colour, a change of colour uploads nothing.
  EXPECT_EQ(Device().UploadedBytes(), before);
}

TEST_F(D3DTest, ModelStepFunctionsStoreTheirArgumentsInOrder) {
  int m = static_cast<int>(CallReal("d3d_model_create", {}));
  // Arguments after the id are 1, 2, 3, ...; a colour argument is 7.6 and is
  // stored rounded.
  struct RCase { const char* name; int kind; int args; int colourAt; };
  // args counts the arguments after the id. colourAt is the position of the colour argument, where
  // 7.6 is passed and 8 is expected after rounding.
  const RCase cases[] = {
      {"d3d_model_primitive_begin", 0, 1, -1},
      {"d3d_model_primitive_end", 1, 0, -1},
      {"d3d_model_vertex", 2, 3, -1},
      {"d3d_model_vertex_color", 3, 5, 3},
      {"d3d_model_vertex_texture", 4, 5, -1},
      {"d3d_model_vertex_texture_color", 5, 7, 5},
      {"d3d_model_vertex_normal", 6, 6, -1},
      {"d3d_model_vertex_normal_color", 7, 8, 6},
      {"d3d_model_vertex_normal_texture", 8, 8, -1},
      {"d3d_model_vertex_normal_texture_color", 9, 10, 8},
      {"d3d_model_block", 10, 8, -1},
      {"d3d_model_cylinder", 11, 10, -1},
      {"d3d_model_cone", 12, 10, -1},
      {"d3d_model_ellipsoid", 13, 9, -1},
      {"d3d_model_wall", 14, 8, -1},
      {"d3d_model_floor", 15, 8, -1},
  };
  for (const RCase& c : cases) {
    Call("d3d_model_clear", {m * 1.0});
    std::vector<RValue> args{RValue(m * 1.0)};
    for (int i = 0; i < c.args; ++i) args.emplace_back(i == c.colourAt ? 7.6 : i + 1.0);
    int index = FunctionFindBuiltin(U16(c.name));
    ASSERT_GE(index, 0) << c.name;
    const RFunction& f = FunctionTable()[index];
    ASSERT_EQ(f.f_argnumb, c.args + 1) << c.name;
    RValue result;
    // The routine is called directly with a vector because Call only takes a fixed initializer
    // list.
    f.f_routine(nullptr, nullptr, static_cast<int>(args.size()), args.data(), result);
    const C3D_Model* model = ModelGet(m);
    ASSERT_EQ(model->i_numb, 1) << c.name;
    EXPECT_EQ(model->i_val[0].kind, c.kind) << c.name;
    for (int i = 0; i < 10; ++i) {
      // Values past the function's own arguments must be 0, since every entry stores ten values.
      double want = i >= c.args ? 0 : i == c.colourAt ? 8 : i + 1;
      EXPECT_EQ(model->i_val[0].val[i], want) << c.name << " value " << i;
    }
  }
}
