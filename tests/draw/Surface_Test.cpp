// Surfaces: the table, the target, reading, copying, saving and device resets.
#include "Draw_Fixture.h"

#include <filesystem>
#include <fstream>

#include "data/BM32_Image.h"
#include "graphics/Graphics_Screenshot.h"

namespace fs = std::filesystem;

namespace {
// Runs a test body inside a fresh folder that is removed afterwards.
class InFolder {
 public:
  // The folder name carries the process id so parallel test programs do not share it; leftovers
  // from an earlier run are removed first.
  InFolder() {
    d_old = fs::current_path();
    d_dir = fs::temp_directory_path() / ("quillon_draw_" + std::to_string(::getpid()));
    fs::remove_all(d_dir);
    fs::create_directories(d_dir);
    fs::current_path(d_dir);
  }
  // Goes back to the old folder before removing the temporary one, so the process is not left in a
  // deleted folder.
  ~InFolder() {
    fs::current_path(d_old);
    fs::remove_all(d_dir);
  }

 private:
  fs::path d_old, d_dir;
};

// Reads at most n bytes; the string is cut to what was read, so a short or missing file gives a
// shorter or empty string.
std::string Head(const fs::path& p, size_t n) {
  std::ifstream f(p, std::ios::binary);
  std::string s(n, '\0');
  f.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(f.gcount()));
  return s;
}

// Returns an empty bitmap when the file cannot be read.
TBitmap32 Load(const fs::path& p) {
  std::vector<uint8_t> bytes;
  TBitmap32 b;
  if (ReadWholeFile(p, bytes)) ImageFromBytes(bytes.data(), bytes.size(), b);
  return b;
}

// A surface whose column i has the red value 10 * i + 5.
int Columns(int w, int h) {
  TBitmap32 pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic.SetPixel(x, y, TColor32{0, 0, static_cast<uint8_t>(10 * x + 5), 255});
  int tex = TextureFromBitmap(&pic);
  int id = SurfaceCreate(w, h);
  SurfaceSetTarget(id);
  // The texture is drawn onto the surface and then freed; the surface keeps what was drawn.
  DrawTexture(tex, 0, 0);
  SurfaceResetTarget();
  FreeTexture(tex);
  return id;
}

int RedAt(int surface, int x, int y) {
  // The low byte of the script colour is the red value set by Columns.
  return static_cast<int>(CallReal("surface_getpixel", {RValue(surface), RValue(x), RValue(y)})) & 0xFF;
}

TEST_F(DrawTest, SurfaceSlotsAreReusedAndGettersAnswerMinusOneForNone) {
  double first = CallReal("surface_create", {RValue(100.0), RValue(100.0)});
  ASSERT_GE(first, 0);
  EXPECT_EQ(CallReal("surface_get_width", {RValue(first)}), 100);
  EXPECT_EQ(CallReal("surface_get_height", {RValue(first)}), 100);
  EXPECT_TRUE(TextureExists(static_cast<int>(CallReal("surface_get_texture", {RValue(first)}))));
  double second = CallReal("surface_create", {RValue(8.0), RValue(4.0)});
  // A new surface takes the next slot after the first.
  EXPECT_EQ(second, first + 1);
  Call("surface_free", {RValue(first)});
  EXPECT_EQ(CallReal("surface_exists", {RValue(first)}), 0);
  double again = CallReal("surface_create", {RValue(50.0), RValue(50.0)});
  // The freed slot is taken again by the next create, at its new size.
  EXPECT_EQ(again, first);
  EXPECT_EQ(CallReal("surface_get_width", {RValue(again)}), 50);
  // Freeing and reusing the first slot leaves the second one alone.
  EXPECT_EQ(CallReal("surface_exists", {RValue(second)}), 1);

  for (const char* getter : {"surface_get_width", "surface_get_height", "surface_get_texture"})
    EXPECT_EQ(CallReal(getter, {RValue(99.0)}), -1) << getter;
  // A zero size or one larger than any texture fails with -1 and no message.
  EXPECT_EQ(CallReal("surface_create", {RValue(0.0), RValue(10.0)}), -1);
  EXPECT_EQ(CallReal("surface_create", {RValue(1e9), RValue(10.0)}), -1);  // larger than any texture
  Call("surface_free", {RValue(99.0)});  // silent
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(DrawTest, TheTargetTakesTheDrawingInItsOwnCoordinates) {
  int id = SurfaceCreate(16, 8);
  // Each call answers 1 on a switch or when the named surface exists, 0 when there is nothing to
  // do or no such surface.
  EXPECT_EQ(CallReal("surface_reset_target", {}), 0);  // the screen is already the target
  EXPECT_EQ(CallReal("surface_set_target", {RValue(id + 5.0)}), 0);
  EXPECT_EQ(CallReal("surface_set_target", {RValue(id)}), 1);
  EXPECT_EQ(CallReal("surface_set_target", {RValue(id)}), 1);  // already: no change
  Call("draw_clear", {RValue(0x0000FF)});
  DrawSetColour(0x00FF00);
  DrawRectangle(14, 6, 15, 7, false);  // the surface's bottom-right corner
  EXPECT_EQ(CallReal("surface_reset_target", {}), 1);
  EXPECT_EQ(SurfaceCurrentTarget(), -1);

  TBitmap32 screen = Frame();
  EXPECT_EQ(Rgb(screen.GetPixel(0, 0)), 0);  // nothing of it reached the screen
  EXPECT_EQ(Rgb(screen.GetPixel(15, 7)), 0);
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(id), RValue(0.0), RValue(0.0)}), 0x0000FF);
  // Surface coordinates: (15, 7) is the corner drawn above, not a screen pixel.
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(id), RValue(15.0), RValue(7.0)}), 0x00FF00);
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(id), RValue(16.0), RValue(0.0)}), 0);  // outside
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(id), RValue(-3.0), RValue(0.0)}), 0x0000FF);  // moved to 0

  // Freeing the target gives the screen back; drawing lands there again.
  SurfaceSetTarget(id);
  SurfaceFree(id);
  EXPECT_EQ(SurfaceCurrentTarget(), -1);
  DrawSetColour(0xFFFFFF);
  DrawPoint(3, 3);
  EXPECT_EQ(Rgb(Frame().GetPixel(3, 3)), 0xFFFFFF);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(DrawTest, SwitchingBetweenSurfacesKeepsEachOnesPicture) {
  int a = FilledSurface(8, 8, 0x0000FF);
  int b = FilledSurface(8, 8, 0x00FF00);
  // No reset between the two; a must still hold 0x0000FF afterwards.
  SurfaceSetTarget(a);
  SurfaceSetTarget(b);  // straight from one surface to the other
  ClearTarget(0xFF0000, 1);
  SurfaceResetTarget();
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(a), RValue(1.0), RValue(1.0)}), 0x0000FF);
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(b), RValue(1.0), RValue(1.0)}), 0xFF0000);
}

TEST_F(DrawTest, EachSurfaceHasItsOwnDepthBuffer) {
  int id = SurfaceCreate(8, 8);
  Device().SetHiddenSurface(true);
  Device().Set3DMode(true, false);
  // The screen's depth buffer holds something near; the surface's does not.
  SetCurrentDepth(-100);
  DrawSetColour(0x00FF00);
  DrawRectangle(0, 0, 7, 7, false);
  SurfaceSetTarget(id);
  ClearTarget(0, 1);
  SetCurrentDepth(100);
  DrawSetColour(0x0000FF);
  // Were the screen's depth buffer shared, this rectangle at depth 100 would fail against the -100
  // one and the surface would keep black.
  DrawRectangle(0, 0, 7, 7, false);
  SurfaceResetTarget();
  // 3D mode and depth go back to plain 2D values for the drawing that follows.
  Device().Set3DMode(false, false);
  SetCurrentDepth(0);
  EXPECT_EQ(CallReal("surface_getpixel", {RValue(id), RValue(4.0), RValue(4.0)}), 0x0000FF);
}

TEST_F(DrawTest, CopyingClipsToBothSurfaces) {
  struct RCase {
    // Destination corner (x, y), source corner (xs, ys) and copy size ws x hs.
    int x, y, xs, ys, ws, hs;
    int firstDest, firstSource, count;  // columns copied
  };
  const RCase cases[] = {
      {0, 0, 0, 0, 20, 10, 0, 0, 20},
      {-5, 0, 0, 0, 20, 10, 0, 5, 15},  // source columns 5 to 19 land on 0 to 14
      {0, 0, -5, 0, 20, 10, 5, 0, 15},  // source columns 0 to 14 land on 5 to 19
      {24, 0, 0, 0, 20, 10, 24, 0, 8},  // cut by the destination's right edge
      {0, 0, 15, 0, 20, 10, 0, 15, 5},  // cut by the source's right edge
  };
  for (const RCase& c : cases) {
    // Fresh surfaces per case, so no earlier copy shows through.
    int src = Columns(20, 10);
    int dst = FilledSurface(32, 10, 0xFFFFFF);
    Call("surface_copy_part", {RValue(dst), RValue(c.x), RValue(c.y), RValue(src), RValue(c.xs), RValue(c.ys),
                               RValue(c.ws), RValue(c.hs)});
    for (int col = 0; col < 32; ++col) {
      bool copied = col >= c.firstDest && col < c.firstDest + c.count;
      // Copied columns hold the source's 10 i + 5; others keep the white fill's 255. For x = -5,
      // column 3 expects 10 * (5 + 3) + 5 = 85.
      int expected = copied ? 10 * (c.firstSource + col - c.firstDest) + 5 : 255;
      EXPECT_EQ(RedAt(dst, col, 5), expected) << "case x " << c.x << " xs " << c.xs << ", column " << col;
    }
    SurfaceFree(src);
    SurfaceFree(dst);
  }
  // Alpha is copied as it is, with no blending.
  int clear = FilledSurface(4, 4, 0x00FF00, 0);
  int dst = FilledSurface(4, 4, 0x0000FF);
  Call("surface_copy", {RValue(dst), RValue(2.0), RValue(0.0), RValue(clear)});
  TBitmap32 b;
  ASSERT_TRUE(SurfaceToBitmap(dst, 0, 0, 4, 4, b));
  EXPECT_EQ(b.GetPixel(1, 0), (TColor32{0, 0, 255, 255}));
  // The fully transparent source pixel replaces the destination's, alpha 0 included, while column
  // 1, outside the copy, keeps its colour.
  EXPECT_EQ(b.GetPixel(2, 0), (TColor32{0, 255, 0, 0}));
  // A surface copied onto itself, overlapping.
  int self = Columns(20, 4);
  // Source columns 0 to 9 go onto 2 to 11 of the same surface.
  SurfaceCopyPart(self, 2, 0, self, 0, 0, 10, 4);
  EXPECT_EQ(RedAt(self, 2, 0), 5);
  // 95 is column 9's original value; a left-to-right in-place copy would have overwritten column 9
  // first, giving 75. Column 12 is outside the copy and keeps 125.
  EXPECT_EQ(RedAt(self, 11, 0), 95);
  EXPECT_EQ(RedAt(self, 12, 0), 125);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(DrawTest, MissingSurfacesAreReportedByTheFunctionsThatUseThem) {
  int real = FilledSurface(4, 4, 0);
  // Every argument, the id included, is 7, a slot with no surface; surface_copy is tried with 7 as
  // either end.
  const std::pair<const char*, std::vector<RValue>> calls[] = {
      {"draw_surface", {RValue(7.0), RValue(0.0), RValue(0.0)}},
      {"draw_surface_ext", std::vector<RValue>(8, RValue(7.0))},
      {"draw_surface_stretched", std::vector<RValue>(5, RValue(7.0))},
      {"draw_surface_tiled", std::vector<RValue>(3, RValue(7.0))},
      {"draw_surface_general", std::vector<RValue>(15, RValue(7.0))},
      {"surface_getpixel", {RValue(7.0), RValue(0.0), RValue(0.0)}},
      {"surface_save", {RValue(7.0), S("x.png")}},
      {"surface_copy", {RValue(real), RValue(0.0), RValue(0.0), RValue(7.0)}},
      {"surface_copy", {RValue(7.0), RValue(0.0), RValue(0.0), RValue(real)}},
  };
  for (const auto& [name, args] : calls) {
    int index = FunctionFindBuiltin(U16(name));
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
    RValue result;
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(args.size()), slots, result);
    // Each call answers 0 and reports exactly one message, taken before the next call.
    EXPECT_EQ(result.val, 0) << name;
    EXPECT_EQ(TakeShown(), std::vector<std::u16string>{u"Trying to use non-existing surface."}) << name;
  }
}

TEST_F(DrawTest, SurfacesDoNotSurviveADeviceReset) {
  int id = FilledSurface(10, 10, 0xFF);
  // The surface is made the target first, so the reset must also hand drawing back to the screen.
  SurfaceSetTarget(id);
  ASSERT_TRUE(Device().ResetDevice());
  EXPECT_FALSE(SurfaceExists(id));
  EXPECT_EQ(SurfaceCurrentTarget(), -1);
  EXPECT_EQ(Device().RenderTarget(), 0u);
  EXPECT_EQ(SurfaceCreate(5, 5), id);  // the slot is free again
}

TEST_F(DrawTest, SavingSurfacesAndTheScreen) {
  InFolder folder;
  int id = SurfaceCreate(6, 4);
  SurfaceSetTarget(id);
  ClearTarget(0x0000FF, 1);
  DrawSetColour(0x00FF00);
  DrawSetAlpha(0.5);
  // The 0.5 draw alpha does not scale the clear: the saved alpha is about 128, not 64.
  Call("draw_clear_alpha", {RValue(0x0000FF), RValue(0.5)});  // half-transparent surface
  DrawSetAlpha(1);
  SurfaceResetTarget();

  // The extension is matched regardless of case: .PNG and .pNg both give PNG files.
  Call("surface_save", {RValue(id), S("whole.PNG")});
  TBitmap32 whole = Load("whole.PNG");
  ASSERT_EQ(whole.s_w, 6);
  ASSERT_EQ(whole.s_h, 4);
  EXPECT_NEAR(whole.GetPixel(0, 0).a, 128, 1);  // a surface keeps its alpha
  EXPECT_EQ(whole.GetPixel(0, 0).r, 255);
  EXPECT_EQ(Head("whole.PNG", 4), "\x89PNG");

  Call("surface_save_part", {RValue(id), S("part.bmp"), RValue(-2.0), RValue(1.0), RValue(4.0), RValue(10.0)});
  EXPECT_EQ(Head("part.bmp", 2), "BM");
  TBitmap32 part = Load("part.bmp");
  EXPECT_EQ(part.s_w, 4);  // the corner moved to 0, the width kept
  EXPECT_EQ(part.s_h, 3);  // cut at the bottom

  DrawSetColour(0x00FF00);
  ClearTarget(0x00FF00, 0);  // the screen with alpha 0
  Call("screen_save", {S("shot.pNg")});
  TBitmap32 shot = Load("shot.pNg");
  ASSERT_EQ(shot.s_w, W);
  ASSERT_EQ(shot.s_h, H);
  // Saved from the screen, the pixels come out with alpha 255 despite the alpha 0 clear.
  for (TColor32 c : shot.s_data) ASSERT_EQ(c, (TColor32{0, 255, 0, 255}));
  Call("screen_save", {S("shot.jpg")});
  EXPECT_EQ(Head("shot.jpg", 2), "BM");  // BMP content under any other name
  // Starting 2 columns from the right edge, only 2 of the 10 columns exist.
  Call("screen_save_part", {S("corner"), RValue(W - 2.0), RValue(H - 3.0), RValue(10.0), RValue(10.0)});
  EXPECT_EQ(Load("corner").s_w, 2);
  // A part wholly outside the screen writes no file.
  Call("screen_save_part", {S("nothing.png"), RValue(W + 5.0), RValue(0.0), RValue(10.0), RValue(10.0)});
  EXPECT_FALSE(fs::exists("nothing.png"));

  EXPECT_TRUE(TakeShown().empty());
  Call("screen_save", {S("")});
  // A number as the file name is reported like an empty one.
  Call("screen_save_part", {RValue(3.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0)});
  Call("surface_save", {RValue(id), S("")});
  Call("surface_save_part", {RValue(id), S(""), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0)});
  EXPECT_EQ(TakeShown(), (std::vector<std::u16string>{u"Trying to save screen to empty image file name.",
                                                        u"Trying to save screen to empty image file name.",
                                                        u"Trying to save surface to empty image file name.",
                                                        u"Trying to save surface to empty image file name."}));
  // A name that cannot be written is no error and leaves no file.
  Call("screen_save", {S("no/such/folder/x.png")});
  Call("surface_save", {RValue(id), S("no/such/folder/x.bmp")});
  EXPECT_TRUE(TakeShown().empty());
  EXPECT_FALSE(fs::exists("no"));
}

TEST_F(DrawTest, ScreenshotsTakeTheFirstFreeNumberFromAHundred) {
  InFolder folder;
  // Numbers start at 100 and skip names already taken, leaving those files unchanged.
  std::ofstream("screenshot100.png") << "taken";
  std::ofstream("screenshot102.png") << "taken";
  ClearTarget(0x123456, 1);
  EXPECT_EQ(ScreenshotSave(), u"screenshot101.png");
  EXPECT_EQ(Rgb(Load("screenshot101.png").GetPixel(5, 5)), 0x123456);
  // 101 is now taken too, so the next free number is 103.
  EXPECT_EQ(ScreenshotSave(), u"screenshot103.png");
  EXPECT_EQ(Head("screenshot100.png", 5), "taken");
}

TEST_F(DrawTest, GetPixelReadsTheScreenThroughTheView) {
  ClearTarget(0, 1);
  DrawSetColour(0x3366CC);
  DrawPoint(10, 20);
  EXPECT_EQ(CallReal("draw_getpixel", {RValue(10.0), RValue(20.0)}), 0x3366CC);
  // Coordinates are rounded: (10.4, 19.6) reads (10, 20).
  EXPECT_EQ(CallReal("draw_getpixel", {RValue(10.4), RValue(19.6)}), 0x3366CC);
  // Outside the view the answer is 0.
  EXPECT_EQ(CallReal("draw_getpixel", {RValue(-1.0), RValue(0.0)}), 0);
  EXPECT_EQ(CallReal("draw_getpixel", {RValue(W + 0.0), RValue(0.0)}), 0);
  // While a surface is the target the screen is still what is read.
  int id = FilledSurface(4, 4, 0xFFFFFF);
  SurfaceSetTarget(id);
  EXPECT_EQ(CallReal("draw_getpixel", {RValue(10.0), RValue(20.0)}), 0x3366CC);
  SurfaceResetTarget();
}
}  // namespace
