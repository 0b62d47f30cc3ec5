// A game goes block -> project folder -> block and comes back byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/Sprite_Mask.h"
#include "tests/data/Game_Fixture.h"
#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack_Game.h"

namespace {

// Reads the block into a CGameData, writes it out as a project folder, builds a fresh CGameData
// from that folder and writes it back to bytes. Callers compare the result with the input.
std::vector<uint8_t> UnpackAndBuild(const std::vector<uint8_t>& block, const fs::path& dir) {
  CGameData read;
  CStream stream(block);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(read.ReadBlock(stream), ELoadStatus::Ok);
  UnpackProject(read, dir);
  CGameData built;
  BuildProject(dir, built);
  return WriteGame(built);
}

// Alpha falls with the Manhattan distance d from the centre and is clamped at 0. For example,
// Disc(7, 40) gives 255 at (3,3) and 255 - 6·40 = 15 at the corner (0,0). In Disc(9, 60), the
// corner d = 8 clamps to 0.
TBitmap32 Disc(int size, uint8_t alpha_step) {
  TBitmap32 bm(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int d = std::abs(x - size / 2) + std::abs(y - size / 2);
      bm.SetPixel(x, y, TColor32{uint8_t(x * 9), uint8_t(y * 5), 200, uint8_t(std::max(0, 255 - d * alpha_step))});
    }
  return bm;
}

void AddSprite(CGameData& g, const std::u16string& name, std::vector<TBitmap32> images, bool sep, int bbmode,
               RRect box, int kind, int tolerance) {
  CSprite& s = g.g_sprites.Add(name);
  s.i_bitmap = std::move(images);
  s.i_numb = static_cast<int>(s.i_bitmap.size());
  s.i_sepmasks = sep;
  // Masks are computed from the bitmaps, so the images must be stored before this call.
  s.i_mask = ComputeMasks(s.i_bitmap, sep, bbmode, box, kind, tolerance);
  s.ComputeBoundingBox();
}

// Names that are no file names, twice the same name, text outside ASCII, code with
// every kind of line break, reals JSON cannot write, masks from each shape and box mode.
CGameData MakeAwkwardGame() {
  CGameData g = MakeFixtureGame();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Both scripts share one name. The first one's text mixes CRLF, a bare CR, LF and LF-CR line
  // breaks with the Latin-1 characters é and ÿ.
  g.g_scripts.Add(u"scr dup").s_text = u"a = 1;\r\nb = \"\u00e9\u00ff\";\rc = 3;\n\r\n";
  g.g_scripts.Add(u"scr dup").s_text = u"";
  g.g_scripts.Add(u"").s_text = u"// nameless";
  g.g_scripts.Add(u".hidden").s_text = u"x";
  // A name made of parent-folder steps, which must still give a file inside the project folder.
  g.g_scripts.Add(u"../../etc/passwd").s_text = u"y";
  g.g_scripts.Add(u"SCR_HELLO").s_text = u"same name but another case";
  CPath& p = g.g_paths.Add(u"p\u00e4th");
  // NaN, both infinities, negative zero, a tiny denormal-range value, and a NaN with its own
  // payload bits; each must come back with the same bits.
  p.i_points = {{nan, inf, -inf}, {-0.0, 1e-300, 0.1}, {std::bit_cast<double>(uint64_t{0x7ff0000000000123}), 2, 3}};
  CSound& snd = g.g_sounds.Add(u"snd/odd");
  snd.s_extension = u"/../x.json";
  snd.s_origname = u"C:\\music\\\u00e9t\u00e9.mid";
  snd.s_sound = FixtureBytes("MThd");
  snd.s_volume = nan;
  CSound& json_ext = g.g_sounds.Add(u"snd_json");
  // An extension of ".json", the same as the project's description files.
  json_ext.s_extension = u".json";
  json_ext.s_sound = FixtureBytes("{}");
  AddSprite(g, u"spr_rect", {Disc(7, 40)}, false, kBoxAutomatic, {}, kMaskRectangle, 0);
  AddSprite(g, u"spr_ellipse", {Disc(9, 30), Disc(9, 60)}, true, kBoxFullImage, {}, kMaskEllipse, 0);
  AddSprite(g, u"spr_diamond", {Disc(8, 20)}, false, kBoxManual, {1, 2, 6, 5}, kMaskDiamond, 0);
  AddSprite(g, u"spr_tolerant", {Disc(9, 30), Disc(9, 35)}, false, kBoxAutomatic, {}, kMaskPrecise, 100);
  // The first frame is an empty bitmap, with separate masks for each frame.
  AddSprite(g, u"spr_blank_frame", {TBitmap32(), Disc(4, 10)}, true, kBoxAutomatic, {}, kMaskPrecise, 0);
  CFont& f = g.g_fonts.Add(u"fnt odd");
  // After masking, DecodeFirst fills the separate fields from the packed value so that both forms
  // agree.
  f.s_packedfirst = CFont::EncodeFirst(32, 0, 0) & 0x0000FFFF;  // charset and anti-alias bits left 0
  CFont::DecodeFirst(*f.s_packedfirst, f.s_first, f.s_charset, f.s_AntiAlias);
  f.s_bw = 3;
  f.s_bh = 2;
  f.s_bytes = {1, 2, 3, 4};  // fewer bytes than the size says
  CFont& g2 = g.g_fonts.Add(u"fnt_sized");
  g2.s_bw = 5;
  g2.s_bh = 7;
  CObject& obj = g.g_objects.Add(u"obj \u00c4");
  CAction code;
  code.act_kind = 7;
  code.act_exetype = 2;
  code.act_argstring[0] = u"if (a)\r\n{\r\n  b = '\u00fc';\r\n}";
  code.act_argstringcount = 1;
  obj.AddEvent(4, 2).e_actions.push_back(code);
  CAction plain;
  plain.act_argtypecount = 0;
  plain.act_who = 2;
  obj.AddEvent(4, 0).e_actions.push_back(plain);
  g.g_objects.Add(u"self");  // applying to it must not mean applying to self
  // The index of the object named "self", which was just added last.
  plain.act_who = g.g_objects.Count() - 1;
  obj.AddEvent(4, 0).e_actions.push_back(plain);
  CTimeLine& tl = g.g_timelines.Add(u"tl_dup");
  // Step 5 appears twice, a negative step follows, and the third event stays without actions.
  tl.s_step = {5, 5, -1};
  tl.s_event.resize(3);
  tl.s_event[0].e_actions.push_back(code);
  tl.s_event[1].e_actions.push_back(code);
  CExtensionPackage& pkg = g.g_extensions.emplace_back();
  pkg.s_name = u"../Pack";
  CExtensionFile file;
  file.s_filename = u"C:\\ext\\pack.dll";
  file.s_kind = 1;
  file.s_data = FixtureBytes("MZ");
  // The same include file twice.
  pkg.s_includes = {file, file};
  g.g_rooms.Get(0)->r_instances.push_back({1, 2, 2, 100005, u"same id twice"});
  // Two instances with the same id.
  g.g_rooms.Get(0)->r_instances.push_back({1, 2, 2, 100005, u"same id twice"});
  g.g_lastinstanceid = 7;
  return g;
}

TEST(RoundTrip, FixtureGameWithEveryField) {
  CTempDir tmp;
  std::vector<uint8_t> block = WriteGame(MakeFixtureGame());
  EXPECT_EQ(UnpackAndBuild(block, tmp.Path() / "game"), block);
}

// Besides the byte-for-byte return, every file and folder name must avoid a leading dot and use
// only letters, digits, "_", "." and "-".
TEST(RoundTrip, AwkwardNamesTextRealsAndMasks) {
  CTempDir tmp;
  std::vector<uint8_t> block = WriteGame(MakeAwkwardGame());
  EXPECT_EQ(UnpackAndBuild(block, tmp.Path() / "game"), block);
  // Every file stayed inside the folder, with a safe name.
  for (const auto& entry : fs::recursive_directory_iterator(tmp.Path() / "game")) {
    std::string name = entry.path().filename().string();
    EXPECT_NE(name[0], '.') << entry.path();
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-"),
              std::string::npos)
        << entry.path();
  }
  // Code keeps its line breaks and its Latin-1 characters, written as UTF-8.
  EXPECT_EQ(ReadText(tmp.Path() / "game/scripts/scr_dup.qls"), "a = 1;\r\nb = \"\xC3\xA9\xC3\xBF\";\rc = 3;\n\r\n");
}

TEST(RoundTrip, ExampleGame) {
  CTempDir tmp;
  CGameData game;
  // This block starts from the builder's own output rather than a fixture.
  BuildProject(fs::path(QUILLON_SOURCE_DIR) / "examples/hello", game);
  std::vector<uint8_t> block = WriteGame(game);
  EXPECT_EQ(UnpackAndBuild(block, tmp.Path() / "hello"), block);
}

// Library actions come back in their short form, with nothing the short form implies.
TEST(RoundTrip, GameMadeOfActions) {
  CTempDir tmp;
  CGameData game;
  BuildProject(fs::path(QUILLON_SOURCE_DIR) / "examples/actions", game);
  std::vector<uint8_t> block = WriteGame(game);
  EXPECT_EQ(UnpackAndBuild(block, tmp.Path() / "actions"), block);
  std::string ball = ReadText(tmp.Path() / "actions/objects/obj_ball.json");
  // obj_ball.json must hold the short "action" form, no "function" entry naming an action_
  // routine, and an ordinary function call such as show_debug_message kept as a function.
  EXPECT_NE(ball.find("\"action\": \"action_bounce\""), std::string::npos) << ball;
  EXPECT_EQ(ball.find("\"function\": \"action_"), std::string::npos) << ball;
  EXPECT_NE(ball.find("\"function\": \"show_debug_message\""), std::string::npos) << ball;
}

}  // namespace
