// Sprites at run time: additions from files and captures, the table rules,
// saving, masks and every message.
#include "Resource_Fixture.h"

namespace {

// Wraps a number as a script value so the argument lists below stay short.
RValue R(double v) { return RValue(v); }

// Tables are cleared in ResourceTest's TearDown, so the first sprite added in a test gets index 0.
class SpriteTest : public ResourceTest {
 protected:
  // A three-frame 32 x 16 strip on disk, added as a sprite with origin (3, 4).
  double AddStrip() {
    // Checked here so a failed write shows up as such, not as sprite_add returning -1 further on.
    EXPECT_TRUE(Strip(3, 32, 16).SaveToImageFile(FilePath("strip.png")));
    // Asking for three images from the 96-pixel-wide strip gives frames of 32 x 16. The two zero
    // flags are followed by the origin (3, 4), which the offset getters return.
    return CallReal("sprite_add", {File("strip.png"), R(3), R(0), R(0), R(3), R(4)});
  }
};

// The bounding box comes from the pixels. Column 0 of each frame is transparent, so left is 1,
// while right 31 and bottom 15 are the last column and row of a 32 x 16 frame.
TEST_F(SpriteTest, AddedFromAStripWithItsShape) {
  double s = AddStrip();
  ASSERT_EQ(s, 0);
  // A new sprite is named from "__newsprite" and its index, and sprite_name and sprite_get_name
  // give the same text.
  EXPECT_EQ(Call("sprite_get_name", {R(s)}).Text(), u"__newsprite0");
  EXPECT_EQ(Call("sprite_name", {R(s)}).Text(), u"__newsprite0");
  struct {
    const char* getter;
    double expected;
  } cases[] = {
      {"sprite_exists", 1},        {"sprite_get_number", 3},    {"sprite_get_width", 32},
      {"sprite_get_height", 16},   {"sprite_get_xoffset", 3},   {"sprite_get_yoffset", 4},
      {"sprite_get_bbox_left", 1}, {"sprite_get_bbox_right", 31}, {"sprite_get_bbox_top", 0},
      {"sprite_get_bbox_bottom", 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallReal(c.getter, {R(s)}), c.expected) << c.getter;
    // A sprite that does not exist: -1 from every getter, 0 from sprite_exists.
    EXPECT_EQ(CallReal(c.getter, {R(7)}), std::string(c.getter) == "sprite_exists" ? 0 : -1) << c.getter;
  }
  // A negative index names no sprite either.
  EXPECT_EQ(Call("sprite_get_name", {R(-1)}).Text(), u"<undefined>");
  // Both offsets sit on a half. Rounding half away from zero would give -3 for x, so -2 shows half
  // to even, while 7.5 becomes 8 under either rule.
  Call("sprite_set_offset", {R(s), R(-2.5), R(7.5)});
  EXPECT_EQ(CallReal("sprite_get_xoffset", {R(s)}), -2);  // halves to even
  EXPECT_EQ(CallReal("sprite_get_yoffset", {R(s)}), 8);
  EXPECT_EQ(CallReal("sprite_get_bbox_left", {R(s)}), 1);  // the box stays
  // None of the calls on the missing indices 7 and -1 showed a message.
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(SpriteTest, FailedAdditionsLeaveNoSlotAndIdsAreNeverReused) {
  // A missing file returns -1, and so does a file whose bytes are no picture, also through
  // sprite_add_sprite.
  EXPECT_EQ(CallReal("sprite_add", {File("missing.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
  // The .png name is kept so the failure comes from the content, not the extension.
  std::ofstream(FilePath("garbage.png")) << "not a picture at all";
  EXPECT_EQ(CallReal("sprite_add", {File("garbage.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
  EXPECT_EQ(CallReal("sprite_add_sprite", {File("garbage.png")}), -1);
  // No failed addition took a slot, so the table is still empty.
  EXPECT_EQ(Sprites().Count(), 0);
  double s = AddStrip();
  EXPECT_EQ(s, 0);  // the index the failed ones would have had

  // A duplicate goes to the next index and gets a generated name of its own, not the source's.
  double copy = CallReal("sprite_duplicate", {R(s)});
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(Call("sprite_get_name", {R(copy)}).Text(), u"__newsprite1");
  EXPECT_EQ(CallReal("sprite_get_number", {R(copy)}), 3);
  // Deleting leaves slot 0 empty while the copy keeps index 1.
  Call("sprite_delete", {R(s)});
  EXPECT_EQ(CallReal("sprite_exists", {R(s)}), 0);
  EXPECT_EQ(Call("sprite_get_name", {R(s)}).Text(), u"<undefined>");
  EXPECT_EQ(CallReal("sprite_exists", {R(copy)}), 1);
  // Additions append after the empty slot.
  EXPECT_EQ(CallReal("sprite_duplicate", {R(copy)}), 2);
  // An empty slot inside the table can be assigned to.
  Call("sprite_assign", {R(s), R(copy)});
  // Slot 0 now holds the copy's three frames.
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 3);
  // Three slots: 0 refilled, 1 the copy, 2 its duplicate.
  EXPECT_EQ(Sprites().Count(), 3);
  EXPECT_TRUE(TakeShown().empty());
}

// Each function is called through the function table rather than through Call, so the raw result
// and the messages of that single call can both be checked.
TEST_F(SpriteTest, EveryMessageWordForWord) {
  AddStrip();
  struct {
    const char* function;
    std::vector<RValue> args;
    const char16_t* message;
  } cases[] = {
      {"sprite_add_from_screen", {R(5), R(0), R(0), R(4), R(4), R(0), R(0)}, u"Trying to add to non-existing sprite."},
      {"sprite_add_from_surface",
       {R(5), R(0), R(0), R(0), R(4), R(4), R(0), R(0)},
       u"Trying to add to non-existing sprite."},
      {"sprite_replace",
       {R(5), File("strip.png"), R(1), R(0), R(0), R(0), R(0)},
       u"Trying to replace non-existing sprite."},
      {"sprite_replace_sprite", {R(5), File("a.qlspr")}, u"Trying to replace non-existing sprite."},
      {"sprite_delete", {R(5)}, u"Trying to delete non-existing sprite."},
      {"sprite_duplicate", {R(5)}, u"Trying to duplicate non-existing sprite."},
      {"sprite_assign", {R(5), R(0)}, u"Error assigning a sprite."},  // outside the table
      {"sprite_assign", {R(0), R(5)}, u"Error assigning a sprite."},
      {"sprite_merge", {R(5), R(0)}, u"Trying to merge to non-existing sprite."},
      {"sprite_merge", {R(0), R(5)}, u"Trying to merge from non-existing sprite."},
      {"sprite_save", {R(5), R(0), File("a.png")}, u"Trying to save non-existing sprite bitmap."},
      {"sprite_save", {R(0), R(0), S("")}, u"Trying to save sprite bitmap to empty image file name."},
      {"sprite_save_strip", {R(5), File("a.png")}, u"Trying to save non-existing sprite bitmap."},
      {"sprite_save_strip", {R(0), S("")}, u"Trying to save sprite bitmap to empty image file name."},
      {"sprite_collision_mask",
       {R(5), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)},
       u"Trying to set collision mode for non-existing sprite."},
  };
  for (const auto& c : cases) {
    // Looked up by its UTF-16 name. The assertion stops the test if the name is not registered.
    int index = FunctionFindBuiltin(U16(c.function));
    ASSERT_GE(index, 0) << c.function;
    // Only the first args.size() slots are filled, and the count passed to the routine tells it
    // how many to read.
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < c.args.size(); ++i) slots[i] = c.args[i];
    RValue result;
    // The routine gets null for its two leading pointers, then the argument count and the slots,
    // and it writes its answer into result.
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(c.args.size()), slots, result);
    EXPECT_EQ(result.val, 0) << c.function;
    // Exactly one message per call. TakeShown takes the messages, so each case starts with none.
    EXPECT_EQ(TakeShown(), std::vector<std::u16string>{c.message}) << c.function;
  }
  // Sprite 0 was the target or source of several failing calls, among them the assign and merge
  // with index 5 and the saves to an empty name. It still holds its three frames.
  EXPECT_EQ(Sprites().Count(), 1);
  EXPECT_EQ(CallReal("sprite_get_number", {R(0)}), 3);
}

// On success sprite_replace returns 1 and keeps the slot and its name, while the frames, size and
// origin come from the new file.
TEST_F(SpriteTest, ReplacingKeepsTheSlotAndAFailedReplacementKeepsTheSprite) {
  double s = AddStrip();
  Solid(5, 7, kBlue).SaveToImageFile(FilePath("one.png"));
  EXPECT_EQ(CallReal("sprite_replace", {R(s), File("one.png"), R(1), R(0), R(0), R(1), R(2)}), 1);
  EXPECT_EQ(CallReal("sprite_get_width", {R(s)}), 5);
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 1);
  EXPECT_EQ(CallReal("sprite_get_yoffset", {R(s)}), 2);
  EXPECT_EQ(Call("sprite_get_name", {R(s)}).Text(), u"__newsprite0");
  // Replacing from a missing file returns 0 and leaves the sprite as it was, still 5 wide. Unlike
  // a missing index, it shows no message.
  EXPECT_EQ(CallReal("sprite_replace", {R(s), File("missing.png"), R(1), R(0), R(0), R(0), R(0)}), 0);
  EXPECT_EQ(CallReal("sprite_replace_sprite", {R(s), File("missing.qlspr")}), 0);
  EXPECT_EQ(CallReal("sprite_get_width", {R(s)}), 5);
  EXPECT_TRUE(TakeShown().empty());
}

// The second sprite's frames are appended and stretched to the first sprite's size, so the 4 x 4
// frame becomes frame 3, 32 wide.
TEST_F(SpriteTest, MergeStretchesTheSecondSpritesImages) {
  double s = AddStrip();
  Solid(4, 4, kRed).SaveToImageFile(FilePath("small.png"));
  double t = CallReal("sprite_add", {File("small.png"), R(1), R(0), R(0), R(0), R(0)});
  Call("sprite_merge", {R(s), R(t)});
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 4);
  EXPECT_EQ(Sprites().Get(0)->i_bitmap[3].s_w, 32);
  // Merging the 4 frames with themselves gives 8.
  Call("sprite_merge", {R(s), R(s)});  // with itself: doubles
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 8);
}

// The format follows the file extension whatever its case, except for strips.
TEST_F(SpriteTest, SavedImagesReadBackByteForByte) {
  double s = AddStrip();
  Call("sprite_save", {R(s), R(1), File("frame.PNG")});
  Call("sprite_save", {R(s), R(1), File("frame.bmp")});
  Call("sprite_save", {R(s), R(3), File("none.png")});  // no such image: nothing written
  Call("sprite_save_strip", {R(s), File("strip.bmp")});  // a PNG whatever the name
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
  // A PNG file has "PNG" in bytes 1 to 3, and a BMP file starts with "BM".
  EXPECT_EQ(ReadBytes(FilePath("frame.PNG")).substr(1, 3), "PNG");
  EXPECT_EQ(ReadBytes(FilePath("frame.bmp")).substr(0, 2), "BM");
  EXPECT_EQ(ReadBytes(FilePath("strip.bmp")).substr(1, 3), "PNG");
  const TBitmap32& frame = Sprites().Get(0)->i_bitmap[1];
  // Both formats give back the frame's exact pixel bytes.
  EXPECT_EQ(ReadImage(FilePath("frame.PNG")).s_data, frame.s_data);  // alpha kept
  EXPECT_EQ(ReadImage(FilePath("frame.bmp")).s_data, frame.s_data);
  TBitmap32 strip = ReadImage(FilePath("strip.bmp"));
  // Three 32-pixel frames side by side make 96 x 16, with the same pixels Strip drew.
  EXPECT_EQ(strip.s_w, 96);
  EXPECT_EQ(strip.s_h, 16);
  EXPECT_EQ(strip.s_data, Strip(3, 32, 16).s_data);

  // Read back and saved again: the same bytes.
  double back = CallReal("sprite_add", {File("frame.PNG"), R(1), R(0), R(0), R(0), R(0)});
  Call("sprite_save", {R(back), R(0), File("again.png")});
  // Saving the same pixels twice gives the same PNG bytes.
  EXPECT_EQ(ReadBytes(FilePath("again.png")), ReadBytes(FilePath("frame.PNG")));
  EXPECT_TRUE(TakeShown().empty());
}

// The sprite file is built in memory and written with WriteSpriteFile, then read back through the
// script functions.
TEST_F(SpriteTest, SpriteFilesWrittenAndReadBack) {
  RSpriteFile file;
  file.xorig = 2;
  file.yorig = 3;
  file.images = {Solid(6, 5, kRed), Solid(6, 5, kGreen)};
  file.kind = 1;  // rectangle
  file.bbmode = 2;
  file.bbox = RRect{1, 1, 4, 3};
  std::vector<uint8_t> bytes = WriteSpriteFile(file);
  // Binary mode, so the bytes reach the disk unchanged.
  std::ofstream(FilePath("two.qlspr"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
  double s = CallReal("sprite_add_sprite", {File("two.qlspr")});
  ASSERT_EQ(s, 0);
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 2);
  EXPECT_EQ(CallReal("sprite_get_xoffset", {R(s)}), 2);
  // The box is the one stored in the file. A box from the opaque 6 x 5 pixels would end at column
  // 5 and row 4, not at 4 and 3.
  EXPECT_EQ(CallReal("sprite_get_bbox_right", {R(s)}), 4);
  EXPECT_EQ(CallReal("sprite_get_bbox_bottom", {R(s)}), 3);
  Solid(3, 3, kBlue).SaveToImageFile(FilePath("x.png"));
  double t = CallReal("sprite_add", {File("x.png"), R(1), R(0), R(0), R(0), R(0)});
  // Returns 1 and takes the file's 6-pixel-wide frames into the existing slot t.
  EXPECT_EQ(CallReal("sprite_replace_sprite", {R(t), File("two.qlspr")}), 1);
  EXPECT_EQ(CallReal("sprite_get_width", {R(t)}), 6);
}

// The fourth to seventh arguments come back as the box's left, top, right and bottom.
TEST_F(SpriteTest, CollisionMaskSetsTheBox) {
  double s = AddStrip();
  Call("sprite_collision_mask", {R(s), R(1), R(2), R(4), R(5), R(10), R(12), R(1), R(0)});
  EXPECT_EQ(CallReal("sprite_get_bbox_left", {R(s)}), 4);
  EXPECT_EQ(CallReal("sprite_get_bbox_top", {R(s)}), 5);
  EXPECT_EQ(CallReal("sprite_get_bbox_right", {R(s)}), 10);
  EXPECT_EQ(CallReal("sprite_get_bbox_bottom", {R(s)}), 12);
  EXPECT_EQ(Sprites().Get(0)->i_mask.size(), 3u);  // separate masks
  // With these arguments the zeros given for the box are not used. The box spans the whole frame,
  // 0 to 31, even though column 0 is transparent, and one mask is left for all frames.
  Call("sprite_collision_mask", {R(s), R(0), R(1), R(0), R(0), R(0), R(0), R(0), R(0)});
  EXPECT_EQ(CallReal("sprite_get_bbox_left", {R(s)}), 0);
  EXPECT_EQ(CallReal("sprite_get_bbox_right", {R(s)}), 31);
  EXPECT_EQ(Sprites().Get(0)->i_mask.size(), 1u);
}

// The screen is red with a blue square at (2, 2) .. (5, 5) and alpha 0.5.
void PaintScreen() {
  ClearTarget(255, 0.5);
  Call("draw_set_color", {RValue(16711680.0)});
  // The square's corners are (2, 2) and (5, 5). The captures read (3, 3) inside it and (0, 0)
  // outside.
  Call("draw_rectangle", {RValue(2.0), RValue(2.0), RValue(5.0), RValue(5.0), RValue(0.0)});
}

TEST_F(SpriteTest, ScreenCapturesTakeTheFlagsAsTheirFunctionsSay) {
  PaintScreen();
  // removeback truncates (0.5 keeps the background), smooth only above 0.5.
  double keep = CallReal("sprite_create_from_screen", {R(0), R(0), R(8), R(8), R(0.5), R(0.5), R(1), R(1)});
  double removed = CallReal("sprite_create_from_screen", {R(0), R(0), R(8), R(8), R(1), R(0), R(0), R(0)});
  double raw = CallReal("sprite_create_from_screen", {R(0), R(0), R(8), R(8), R(2), R(0), R(0), R(0)});
  double opaque = CallReal("sprite_create_from_screen", {R(0), R(0), R(8), R(8), R(-1), R(0), R(0), R(0)});
  double back = CallReal("background_create_from_screen", {R(0), R(0), R(8), R(8), R(0.5), R(0.5)});
  EXPECT_EQ(keep, 0);
  EXPECT_EQ(opaque, 3);
  EXPECT_EQ(back, 0);
  auto alpha = [](const TBitmap32& b, int x, int y) { return b.GetPixel(x, y).a; };
  const TBitmap32& k = Sprites().Get(0)->i_bitmap[0];
  EXPECT_EQ(k.s_w, 8);
  EXPECT_NE(alpha(k, 0, 0), 0);
  // The origin (1, 1) given to the capture.
  EXPECT_EQ(CallReal("sprite_get_xoffset", {R(keep)}), 1);
  // Removing the background clears the outer pixel but keeps the square.
  EXPECT_EQ(alpha(Sprites().Get(removed)->i_bitmap[0], 0, 0), 0);
  EXPECT_NE(alpha(Sprites().Get(removed)->i_bitmap[0], 3, 3), 0);
  // Mode 2 copies the screen's alpha unchanged.
  EXPECT_EQ(alpha(Sprites().Get(raw)->i_bitmap[0], 0, 0), Frame().GetPixel(0, 0).a);
  // Mode 2 keeps the alpha bytes exactly, where mode 0 would take a picture
  // with no alpha at all as opaque.
  int clear = FilledSurface(4, 4, 255, 0);
  double exact = CallReal("sprite_create_from_surface", {R(clear), R(0), R(0), R(4), R(4), R(2), R(0), R(0), R(0)});
  double made = CallReal("sprite_create_from_surface", {R(clear), R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0)});
  // exact is index 4 and made is index 5.
  EXPECT_EQ(alpha(Sprites().Get(exact)->i_bitmap[0], 1, 1), 0);
  EXPECT_EQ(alpha(Sprites().Get(made)->i_bitmap[0], 1, 1), 255);
  EXPECT_EQ(alpha(Sprites().Get(opaque)->i_bitmap[0], 0, 0), 255);
  EXPECT_EQ(alpha(Backgrounds().Get(back)->i_bitmap, 0, 0), 0);  // 0.5 removes for backgrounds

  // Adding a capture to an existing sprite stretches it to the sprite's size.
  Call("sprite_add_from_screen", {R(keep), R(0), R(0), R(4), R(4), R(0), R(0)});
  EXPECT_EQ(CallReal("sprite_get_number", {R(keep)}), 2);
  EXPECT_EQ(Sprites().Get(keep)->i_bitmap[1].s_w, 8);
  // Nothing to capture: a new slot with an empty image all the same.
  double none = CallReal("sprite_create_from_screen", {R(5000), R(5000), R(8), R(8), R(0), R(0), R(0), R(0)});
  EXPECT_EQ(none, 6);
  EXPECT_EQ(CallReal("sprite_exists", {R(none)}), 1);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(SpriteTest, SurfaceCapturesAndAlphaFromAnotherSprite) {
  int surface = FilledSurface(10, 6, 65280, 1);
  // A capture of the whole surface keeps its 10 x 6 size and its colour.
  double s = CallReal("sprite_create_from_surface", {R(surface), R(0), R(0), R(10), R(6), R(0), R(0), R(0), R(0)});
  EXPECT_EQ(CallReal("sprite_get_width", {R(s)}), 10);
  EXPECT_EQ(Sprites().Get(s)->i_bitmap[0].GetPixel(3, 3), (TColor32{0, 255, 0, 255}));
  // A 5 x 3 part added to the sprite becomes its second frame.
  Call("sprite_add_from_surface", {R(s), R(surface), R(0), R(0), R(5), R(3), R(0), R(0)});
  EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 2);
  // The 20 x 20 rectangle at (2, 1) is cut at the surface's edge: 10 - 2 = 8 wide and 6 - 1 = 5
  // high.
  double b = CallReal("background_create_from_surface", {R(surface), R(2), R(1), R(20), R(20), R(0), R(0)});
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), 8);
  EXPECT_EQ(CallReal("background_get_height", {R(b)}), 5);

  // The alpha of one sprite from the brightness of another.
  TBitmap32 half(10, 6);
  half.Fill(TColor32{128, 128, 128, 255});
  Sprites().Get(s)->i_bitmap.size();
  // An opaque 10 x 6 capture whose frame is then swapped for the grey picture, so both sprites
  // have the same size.
  double t = CallReal("sprite_create_from_screen", {R(0), R(0), R(10), R(6), R(-1), R(0), R(0), R(0)});
  Sprites().Get(t)->i_bitmap[0] = half;
  // A grey of 128 in every channel gives sprite s an alpha of about 128.
  Call("sprite_set_alpha_from_sprite", {R(s), R(t)});
  EXPECT_NEAR(Sprites().Get(s)->i_bitmap[0].GetPixel(1, 1).a, 128, 1);
  Call("sprite_set_alpha_from_sprite", {R(s), R(99)});  // silently nothing
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace

namespace {

// Drawing goes through the table each time: a sprite deleted or replaced under
// a running game is simply missing or new, and a font made from it draws nothing.
TEST_F(SpriteTest, DeletedAndReplacedSpritesUnderUse) {
  double s = AddStrip();
  // A font built from sprite s.
  double f = CallReal("font_add_sprite", {R(s), R(65), R(0), R(0)});
  Call("draw_set_font", {R(f)});
  Call("sprite_delete", {R(s)});
  // Drawing the deleted sprite shows one message, while text drawn with the font built from it
  // shows none.
  Call("draw_sprite", {R(s), R(0), R(0), R(0)});
  Call("draw_text", {R(0), R(0), S("ABC")});
  EXPECT_EQ(TakeShown(), std::vector<std::u16string>{u"Trying to draw non-existing sprite."});
  // Replaced by assignment into the empty slot: drawn again, from the copy.
  Solid(4, 4, kGreen).SaveToImageFile(FilePath("g.png"));
  double g = CallReal("sprite_add", {File("g.png"), R(1), R(0), R(0), R(0), R(0)});
  // The assignment copies, so deleting g afterwards still leaves slot s drawable.
  Call("sprite_assign", {R(s), R(g)});
  Call("sprite_delete", {R(g)});
  ClearTarget(0, 1);
  // Drawn at (1, 1) with origin (0, 0), the 4 x 4 sprite covers pixels 1 to 4, so (2, 2) takes its
  // colour.
  Call("draw_sprite", {R(s), R(0), R(1), R(1)});
  EXPECT_TRUE(Near(Frame().GetPixel(2, 2), 65280));
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace
