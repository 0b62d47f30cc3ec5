// The runner with its window: the room drawn into the frame, the region sized
// to the room, the caption, and the F4 key.
#include "tests/games/Game_Builder.h"

#include "tests/common/Reference_Image.h"

namespace {

// Event kinds passed to CGameBuilder::Code: 0 for the create event and 3 for the step event.
constexpr int EV_CREATE = 0, EV_STEP = 3;

TEST(PlayWindow, RoomIsDrawnIntoTheShownWindow) {
  CGameBuilder b;
  TBitmap32 green(8, 8);
  green.Fill(TColor32{0, 255, 0, 255});
  b.g.g_sprites.Add(u"spr_green").CreateFromBitmap(green, 0, false, 0, 0);
  int o = b.Object(u"obj_shot");
  b.Obj(o).o_spriteindex = 0;
  b.Code(o, EV_CREATE, 0, u"score = 7; steps = 0");
  b.Code(o, EV_STEP, 0,
         u"steps += 1; if (steps == 3) { screen_save(\"window_frame.png\");"
         u"show_debug_message(string(window_get_visible()) + \" \" + string(window_get_region_width()) + \"x\" + "
         u"string(window_get_region_height()) + \" \" + window_get_caption()); game_end() }");
  int r = b.Room(u"rm");
  b.RoomRef(r).r_width = 64;
  b.RoomRef(r).r_height = 48;
  // Red sits in the low byte here: 0x0000FF comes back from the saved frame as rgb 0xFF0000.
  b.RoomRef(r).r_color = 0x0000FF;
  b.RoomRef(r).r_caption = u"Cellar";
  b.Place(r, o, 10, 10);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  // The caption holds the room caption followed by the score set in the create event, and 64x48
  // matches the room size set above.
  EXPECT_EQ(p.out, "1 64x48 Cellar Score: 7\n");
  int w = 0, h = 0, n = 0;
  // The test expects screen_save's bare file name to land in the gtest temporary folder.
  std::string shot = testing::TempDir() + "/window_frame.png";
  uint8_t* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << p.err;
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // Packs a pixel loaded with three channels as 0xRRGGBB; the 8-pixel sprite placed at (10, 10)
  // covers (13, 13), while (40, 30) shows only the room.
  auto rgb = [&](int x, int y) {
    const uint8_t* q = px + (y * w + x) * 3;
    return (q[0] << 16) | (q[1] << 8) | q[2];
  };
  EXPECT_EQ(rgb(13, 13), 0x00FF00);  // the instance's sprite
  EXPECT_EQ(rgb(40, 30), 0xFF0000);  // the room colour
  stbi_image_free(px);
  std::remove(shot.c_str());
}

TEST(PlayWindow, F4TogglesFullscreen) {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0, u"steps = 0; keyboard_lastkey = 115");
  b.Code(o, EV_STEP, 0,
         u"steps += 1; show_debug_message(string(window_get_fullscreen())); if (steps == 1) keyboard_lastkey = 115;"
         u"if (steps == 2) game_end()");
  b.Place(b.Room(u"rm"), o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "1\n0\n");
}

}  // namespace
