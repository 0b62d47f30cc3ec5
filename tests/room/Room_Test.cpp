// Whole rooms drawn and compared with reference pictures, and the rules of
// drawing that a picture cannot show: the depth merge with particles, views
// and the view-port table, the region size and the caption; and the display
// mode that a game's settings ask for when the window is prepared. Set
// QUILLON_UPDATE_REFERENCES=1 to write the pictures anew (then look at them
// before committing).
#include "Room_Fixture.h"

#include <vector>

#include "runner/Run_Graphics.h"
#include "data/Data_Settings.h"
#include "tests/common/Reference_Image.h"

namespace {

constexpr TColor32 kGreen{0, 200, 0, 255}, kRed{0, 0, 230, 255}, kBlue{230, 0, 0, 255};
constexpr TColor32 kWhite{255, 255, 255, 255}, kPink{200, 120, 255, 255};

std::string ReferencePath(const std::string& name) {
  return std::string(QUILLON_SOURCE_DIR) + "/tests/room/reference/" + name;
}

void CheckFrame(const std::string& name, int w, int h) {
  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, w, h, frame));
  CompareWithReference(frame, ReferencePath(name), name);
}

// Four quadrants of different colours.
TBitmap32 Quadrants(int size) {
  TBitmap32 b(size, size);
  const TColor32 c[4] = {{40, 40, 220, 255}, {40, 220, 220, 255}, {220, 40, 40, 255}, {220, 220, 40, 255}};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b.SetPixel(x, y, c[(y >= size / 2) * 2 + (x >= size / 2)]);
  return b;
}

// A pink square with a white border: shows where each copy of a tiled layer lands.
TBitmap32 Framed(int size) {
  TBitmap32 b = Solid(size, size, kWhite);
  for (int y = 1; y < size - 1; ++y)
    for (int x = 1; x < size - 1; ++x) b.SetPixel(x, y, kPink);
  return b;
}

TBitmap32 Checker(int size, TColor32 a, TColor32 b) {
  TBitmap32 bm(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bm.SetPixel(x, y, ((x < size / 2) == (y < size / 2)) ? a : b);
  return bm;
}

RTile Tile(int background, int xo, int yo, int w, int h, double x, double y, double depth) {
  RTile t;
  t.index = background;
  t.xo = xo;
  t.yo = yo;
  t.w = w;
  t.h = h;
  t.x = x;
  t.y = y;
  t.depth = depth;
  return t;
}

TEST_F(RoomTest, LayersTilesAndInstancesByDepth) {
  CRoom& r = Room();
  r.r_width = 128;
  r.r_height = 96;
  r.r_color = 0x402010;
  int gradient = Background(Quadrants(4));
  int icon = Background(Framed(8));
  int red = Background(Solid(8, 8, kRed));
  int tiles = Background(Quadrants(16));
  // Stretched over the room, the room colour showing through.
  r.r_background[0] = CBack{true, false, gradient, 0, 0, false, false, 0, 0, 1, 1, 16777215, 0.6, true};
  r.ApplyStretch(0, 4, 4);
  // A row of icons, and a column of them in front of everything.
  r.r_background[1] = CBack{true, false, icon, -3, 72, true, false, 0, 0, 1, 1, 16777215, 1, false};
  r.r_background[2] = CBack{false, false, red, 0, 0, true, true, 0, 0, 1, 1, 16777215, 1, false};
  r.r_background[3] = CBack{true, true, icon, 112, 0, false, true, 0, 0, 1, 1, 16777215, 0.5, false};
  r.r_background[4] = CBack{true, false, 99, 0, 0, true, true, 0, 0, 1, 1, 16777215, 1, false};
  r.r_tile.push_back(Tile(tiles, 0, 0, 16, 16, 16, 16, 10));
  RTile wide = Tile(tiles, 8, 0, 8, 16, 36, 16, -10);
  wide.xscale = 2;
  r.r_tile.push_back(wide);
  RTile hidden = Tile(red, 0, 0, 8, 8, 60, 60, -50);
  hidden.visible = false;
  r.r_tile.push_back(hidden);
  RTile mirrored = Tile(tiles, 0, 0, 16, 16, 100, 16, 0);
  mirrored.xscale = -1;
  r.r_tile.push_back(mirrored);
  int square = Sprite(Solid(12, 12, kGreen), 6, 6);
  int two = Sprite(Solid(6, 6, kRed));
  g.g_sprites.Get(two)->AddFromBitmap(Solid(6, 6, kBlue), false, false);
  int plain = Object(square);
  int animated = Object(two);
  int drawing = Object(-1, u"draw_set_color(c_red); draw_rectangle(x, y, x + 30, y + 10, false)");
  Start();
  Add(plain, 36, 24, 0);   // over tile A (deeper), under tile B
  Add(plain, 20, 34, 10);  // as deep as tile A: drawn first, so under it
  CInstance* turned = Add(plain, 70, 50, 0);
  turned->i_imageangle = 30;
  turned->i_imagescalex = 1.5;
  turned->i_imageblend = 0x00FFFF;
  turned->i_imagealpha = 0.7;
  Add(plain, 64, 80, 0)->i_visible = false;
  Add(plain, 80, 80, 0)->i_marked = true;
  Add(drawing, 90, 60, -20);  // under the foreground column
  Add(animated, 10, 80, 0)->i_imageindex = 1.7;
  DrawRoom();
  CheckFrame("layers.png", 128, 96);
}

TEST_F(RoomTest, ViewsWithPortsAngleAndFollowing) {
  CRoom& r = Room();
  r.r_width = 256;
  r.r_height = 192;
  int checker = Background(Checker(16, TColor32{90, 90, 90, 255}, TColor32{160, 160, 160, 255}));
  int tiles = Background(Quadrants(16));
  r.r_background[0] = CBack{true, false, checker, 0, 0, true, true, 0, 0, 1, 1, 16777215, 1, false};
  r.r_tile.push_back(Tile(tiles, 0, 0, 16, 16, 180, 130, 5));
  r.r_enableviews = true;
  CView& whole = r.r_view[0];
  whole = CView{true, 0, 0, 128, 96, 0, 0, 64, 48, 0, 32, 32, -1, -1, -1};
  int marker = Object(Sprite(Solid(12, 12, kGreen), 6, 6));
  int hero = Object(Sprite(Solid(8, 8, kRed), 4, 4), u"draw_self(); global.log += string(view_current)");
  r.r_view[1] = CView{true, 0, 0, 64, 48, 64, 0, 64, 96, 30, 16, 16, -1, -1, hero};
  r.r_view[2] = CView{false, 0, 0, 64, 48, 0, 48, 64, 48, 0, 32, 32, -1, -1, -1};
  int window = GameWindow().Colour();
  GameWindow().SetColour(0x00C0C0);
  Start();
  Add(marker, 40, 40, 0);
  Add(marker, 120, 80, 0);
  Add(hero, 200, 150, -1);
  DrawRoom();
  GameWindow().SetColour(window);
  // The region is the ports' extent; the hole where no port lies shows the window colour.
  EXPECT_EQ(GameWindow().RegionWidth(), 128);
  EXPECT_EQ(GameWindow().RegionHeight(), 96);
  CheckFrame("views.png", 128, 96);
  // The view kept the hero inside its borders, and the mouse maps through both views as drawn.
  EXPECT_EQ(room->r_room.r_view[1].xview, 152);
  EXPECT_EQ(room->r_room.r_view[1].yview, 118);
  EXPECT_EQ(GameWindow().ViewPortCount(), 2);
  EXPECT_EQ(GameWindow().ViewPort(1).xview, 152);
  EXPECT_EQ(GameWindow().ViewPort(1).angle, 30);
  // The hero's draw event ran once per view, and the current view is 0 again.
  EXPECT_EQ(Log(), u"01");
  EXPECT_EQ(RunState().view_current, 0);
}

// Particle systems take their place in the merge: before instances and tiles
// of the same depth.
double g_particleDepths[] = {10, 0, -100};
int g_particleAt = 0;
void LogText(const std::u16string& text) {
  RValue v;
  GlobalVarGet(VarNameIndex(u"log"), 0, v);
  GlobalVarSet(VarNameIndex(u"log"), 0, RValue(v.Text() + text));
}

TEST_F(RoomTest, ParticlesMergeByDepthBeforeInstances) {
  int o = Object(-1, u"global.log += \"i\" + string(depth) + \" \"");
  Start();
  Add(o, 0, 0, 0);
  Add(o, 0, 0, -5);
  Add(o, 0, 0, 20);
  g_particleAt = 0;
  ParticleDrawHooks().h_top_depth = [] { return g_particleDepths[0]; };
  ParticleDrawHooks().h_next_depth = [](double) {
    return ++g_particleAt < 3 ? g_particleDepths[g_particleAt] : kNoParticleDepth;
  };
  ParticleDrawHooks().h_draw_at_depth = [](double d) {
    LogText(u"p" + std::u16string(d == 10 ? u"10" : d == 0 ? u"0" : u"-100") + u" ");
  };
  DrawRoom();
  EXPECT_EQ(Log(), u"i20 p10 p0 i0 i-5 p-100 ");
  // A system that does not go deeper ends the particles instead of looping.
  ParticleDrawHooks().h_next_depth = [](double d) { return d; };
  GlobalVarSet(VarNameIndex(u"log"), 0, RValue(std::u16string()));
  DrawRoom();
  EXPECT_EQ(Log(), u"i20 p10 i0 i-5 ");
}

TEST_F(RoomTest, RegionFollowsTheRoomOrItsPorts) {
  struct Case {
    const char* name;
    bool views;
    std::vector<CView> visible;
    int w, h;
  };
  CView a;
  a.visible = true;
  a.xport = 10;
  a.yport = 20;
  a.wport = 100;
  a.hport = 50;
  CView b = a;
  b.xport = 200;
  b.yport = 0;
  b.wport = 40;
  b.hport = 40;
  const std::vector<Case> cases = {
      {"room size without views", false, {a}, 300, 200},
      {"views on, none visible", true, {}, 8, 8},
      {"extent of the visible ports", true, {a, b}, 240, 70},
  };
  Start();
  for (const Case& c : cases) {
    CRoom& r = room->r_room;
    r.r_width = 300;
    r.r_height = 200;
    r.r_enableviews = c.views;
    for (int k = 0; k < CRoom::kLayers; ++k)
      r.r_view[k] = k < static_cast<int>(c.visible.size()) ? c.visible[k] : CView();
    AdaptRegionToRoom();
    EXPECT_EQ(GameWindow().RegionWidth(), c.w) << c.name;
    EXPECT_EQ(GameWindow().RegionHeight(), c.h) << c.name;
    int dw, dh;
    Device().GetDrawSize(dw, dh);
    EXPECT_EQ(dw, c.w) << c.name;
    EXPECT_EQ(dh, c.h) << c.name;
  }
  // With views on and none visible, nothing but the window colour is drawn.
  int window = GameWindow().Colour();
  GameWindow().SetColour(0x0000FF);
  DrawRoom();
  GameWindow().SetColour(window);
  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, 8, 8, frame));
  EXPECT_TRUE(Near(frame.GetPixel(4, 4), TColor32{0, 0, 255, 255})) << Show(frame.GetPixel(4, 4));
}

TEST_F(RoomTest, CaptionShowsScoreLivesAndHealthAsAsked) {
  struct Case {
    const char* name;
    bool assigned, lives, health;
    int score;
    double hp;
    std::u16string caption;
  };
  const std::vector<Case> cases = {
      {"score 0 stays hidden", false, false, false, 0, 100, u"Cave"},
      {"a positive score shows", false, false, false, 12, 100, u"Cave Score: 12"},
      {"once the game sets show_score, 0 shows too", true, false, false, 0, 100, u"Cave Score: 0"},
      {"lives and health, health rounded half to even", false, true, true, 0, 62.5,
       u"Cave Lives: 3 Health: 62"},
  };
  Start();
  room->r_room.r_caption = u"Cave";
  for (const Case& c : cases) {
    RRunState& s = RunState();
    s.show_score_assigned = c.assigned;
    s.show_lives = c.lives;
    s.show_health = c.health;
    s.score = c.score;
    s.lives = 3;
    s.health = c.hp;
    EXPECT_EQ(RoomWindowCaption(), c.caption) << c.name;
  }
  // Drawing the room puts it on the window.
  DrawRoom();
  EXPECT_EQ(GameWindow().Caption(), u"Cave Lives: 3 Health: 62");
}

}  // namespace

namespace {

TEST(GraphicsPrepare, DisplayModeFromTheSettings) {
  struct Case {
    const char* name;
    bool set;
    int depth, resolution, frequency;
    RWantedMode mode;
  };
  const Case cases[] = {
      {"no change asked", false, 2, 4, 3, {}},
      {"every part", true, 2, 4, 3, {1024, 768, 85, 32}},
      {"16 bits, smallest size", true, 1, 1, 0, {320, 240, 0, 16}},
      {"largest size, fastest rate", true, 0, 6, 5, {1600, 1200, 120, 0}},
      {"values out of range change nothing", true, 3, 7, -1, {}},
  };
  for (const Case& c : cases) {
    RGameSettings s;
    s.SetResolution = c.set;
    s.ColorDepth = c.depth;
    s.Resolution = c.resolution;
    s.Frequency = c.frequency;
    RWantedMode m = WantedDisplayMode(s);
    EXPECT_EQ(m.w, c.mode.w) << c.name;
    EXPECT_EQ(m.h, c.mode.h) << c.name;
    EXPECT_EQ(m.frequency, c.mode.frequency) << c.name;
    EXPECT_EQ(m.depth, c.mode.depth) << c.name;
  }
}

}  // namespace
