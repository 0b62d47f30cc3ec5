// Building project folders: defaults, computed masks and glyph sheets, and the errors
// a person editing a project meets.
#include <gtest/gtest.h>

#include "data/BM32_PNG.h"
#include "graphics/Font_Class.h"
#include "graphics/Font_Render.h"
#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Json.h"

namespace {

// The PNG bytes are carried in a std::string so that WriteText can write them to the file
// unchanged.
void WritePng(const fs::path& file, const TBitmap32& bm) {
  std::vector<uint8_t> png = EncodePng(bm);
  WriteText(file, std::string(png.begin(), png.end()));
}

// A game with one room, which is all a project needs.
fs::path MinimalProject(const CTempDir& tmp) {
  fs::path dir = tmp.Path() / "p";
  WriteText(dir / "game.json", R"({"rooms": ["rm"]})");
  WriteText(dir / "rooms/rm.json", "{}");
  return dir;
}

// The message of the build failure, or "" when the build succeeds.
std::string BuildError(const fs::path& dir) {
  try {
    CGameData game;
    BuildProject(dir, game);
  } catch (const EPackError& e) {
    return e.what();
  }
  return "";
}

// Compares serialized blocks byte for byte, so every field other than the one room and its place
// in the room order must keep its default.
TEST(Build, MinimalProjectTakesTheDefaults) {
  CTempDir tmp;
  CGameData game;
  BuildProject(MinimalProject(tmp), game);
  CGameData expected;
  expected.g_rooms.Add(u"rm");
  expected.g_roomorder = {0};
  CStream a, b;
  game.WriteBlock(a);
  expected.WriteBlock(b);
  EXPECT_EQ(a.s_data, b.s_data);
}

TEST(Build, PreciseMaskAndBoxFromAlphaByDefault) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "sprites": ["s"]})");
  TBitmap32 bm(5, 4);
  // Alpha 1 already marks a pixel as set, so any nonzero alpha counts toward the mask and the box.
  bm.SetPixel(1, 1, TColor32{0, 0, 0, 1});
  bm.SetPixel(3, 2, TColor32{9, 9, 9, 255});
  WritePng(dir / "sprites/s.png", bm);
  WriteText(dir / "sprites/s.json", R"({"images": ["s.png"]})");
  CGameData game;
  BuildProject(dir, game);
  const CSprite& s = *game.g_sprites.Get(0);
  ASSERT_EQ(s.i_mask.size(), 1u);
  // The box runs from the first set pixel at (1,1) to the last at (3,2), with both corners inside
  // it.
  EXPECT_EQ(s.i_bbox, (RRect{1, 1, 3, 2}));
  EXPECT_TRUE(s.i_mask[0].Get(1, 1));
  EXPECT_TRUE(s.i_mask[0].Get(3, 2));
  // (2,1) is fully transparent, so it stays out of the mask even though it lies inside the box.
  EXPECT_FALSE(s.i_mask[0].Get(2, 1));
}

// Every pixel of the grey sheet is opaque, so its bytes are taken from the colour (0 and 200); the
// alpha sheet has a pixel with alpha 10, so its alpha is used (10 and 255).
TEST(Build, GlyphSheetFromGreyOrAlpha) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "fonts": ["grey", "alpha"]})");
  TBitmap32 grey(2, 1), alpha(2, 1);
  grey.SetPixel(0, 0, TColor32{0, 0, 0, 255});
  grey.SetPixel(1, 0, TColor32{0, 200, 0, 255});
  alpha.SetPixel(0, 0, TColor32{255, 255, 255, 10});
  alpha.SetPixel(1, 0, TColor32{0, 0, 0, 255});
  WritePng(dir / "fonts/grey.png", grey);
  WritePng(dir / "fonts/alpha.png", alpha);
  // The explicit glyph for code 65 gives it width 2 and height 1, as the checks below show.
  WriteText(dir / "fonts/grey.json", R"({"sheet": "grey.png", "glyphs": {"65": [0, 0, 2, 1, 3, 0]}})");
  WriteText(dir / "fonts/alpha.json", R"({"sheet": "alpha.png"})");
  CGameData game;
  BuildProject(dir, game);
  EXPECT_EQ(game.g_fonts.Get(0)->s_bytes, (std::vector<uint8_t>{0, 200}));
  EXPECT_EQ(game.g_fonts.Get(0)->s_w[65], 2);
  EXPECT_EQ(game.g_fonts.Get(0)->s_FontHeight, 1);
  EXPECT_EQ(game.g_fonts.Get(1)->s_bytes, (std::vector<uint8_t>{10, 255}));
  EXPECT_EQ(game.g_fonts.Get(1)->s_bw, 2);
}

// A font with no ready sheet is rendered from its name exactly as the runtime renders
// it; bold and the range reach the renderer.
TEST(Build, NamedFontIsRenderedAsAtRuntime) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "fonts": ["f"]})");
  WriteText(dir / "fonts/f.json", R"({"font": "Arial", "size": 14, "bold": true, "first": 65, "last": 70})");
  CGameData game;
  BuildProject(dir, game);
  const CFont& built = *game.g_fonts.Get(0);
  CFont expected;
  expected.s_name = u"Arial";
  expected.s_size = 14;
  expected.s_bold = true;
  expected.s_first = 65;
  expected.s_last = 70;
  ASSERT_TRUE(FontRenderSheet(expected));
  // Code 65 lies inside the range 65 to 70 and so has a width; 71 lies past the last and has none.
  EXPECT_GT(built.s_w[65], 0);
  EXPECT_EQ(built.s_w[71], 0);
  EXPECT_EQ(built.s_bytes.size(), static_cast<size_t>(built.s_bw) * built.s_bh);
  EXPECT_EQ(built.s_bytes, expected.s_bytes);
  EXPECT_EQ(built.s_x, expected.s_x);
  EXPECT_EQ(built.s_shift, expected.s_shift);
  EXPECT_EQ(built.s_FontHeight, expected.s_FontHeight);
}

// Instances without an id are numbered after the highest given id, 100007, so they get 100008 and
// 100009 in file order; the first tile gets 10000001.
TEST(Build, InstancesAndTilesWithoutIdsGetTheNextOnes) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"], "backgrounds": ["b"]})");
  WriteText(dir / "objects/o.json", "{}");
  WriteText(dir / "backgrounds/b.json", "{}");
  WriteText(dir / "rooms/rm.json", R"({"instances": [{"object": "o"}, {"object": 0, "id": 100007}, {"object": "o"}],
                                       "tiles": [{"background": "b"}]})");
  CGameData game;
  BuildProject(dir, game);
  const CRoom& room = *game.g_rooms.Get(0);
  EXPECT_EQ(room.r_instances[0].i_id, 100008);
  EXPECT_EQ(room.r_instances[1].i_id, 100007);
  EXPECT_EQ(room.r_instances[2].i_id, 100009);
  EXPECT_EQ(room.r_tile[0].id, 10000001);
  EXPECT_EQ(game.g_lastinstanceid, 100009);
  EXPECT_EQ(game.g_lasttileid, 10000001);
}

// The step event with number 2 is stored under type 3, and its code is read from o.qls.
TEST(Build, CodeActionFromAFile) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"]})");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": "step", "number": 2,
      "actions": [{"code": "o.qls", "apply_to": "other"}]}]})");
  WriteText(dir / "objects/o.qls", "x = 1;\r\ny = '\xC3\xA9';");
  CGameData game;
  std::vector<RCodeFile> code;
  BuildProject(dir, game, &code);
  // The build also returns each code file it read, with its full path.
  ASSERT_EQ(code.size(), 1u);  // the list that check compiles
  EXPECT_EQ(code[0].file, dir / "objects/o.qls");
  const CEvent* ev = game.g_objects.Get(0)->GetEvent(3, 2);
  ASSERT_NE(ev, nullptr);
  const CAction& a = ev->e_actions.at(0);
  // A code action builds with kind 7 and exetype 2, and "other" gives act_who -2.
  EXPECT_EQ(a.act_kind, 7);
  EXPECT_EQ(a.act_exetype, 2);
  EXPECT_EQ(a.act_who, -2);
  // The UTF-8 é becomes U+00E9, and the CRLF in the file is kept as it is.
  EXPECT_EQ(a.act_argstring[0], u"x = 1;\r\ny = '\u00e9';");
}

// One failing project edit: which file gets which content, and a part the error message must
// contain.
struct RErrorCase {
  const char* what;
  const char* file;     // project file written
  const char* content;  // its content
  const char* message;  // part of the expected message
};

TEST(Build, LibraryActionByItsFunctionName) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"]})");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": "create", "actions": [
      {"action": "action_if_variable", "arguments": ["x", 2.5, "1"], "not": true, "apply_to": "o"},
      {"action": "action_move", "arguments": ["'010000000'", 3], "relative": true}]}]})");
  CGameData game;
  BuildProject(dir, game);
  const CEvent* ev = game.g_objects.Get(0)->GetEvent(0, 0);
  ASSERT_NE(ev, nullptr);
  const CAction& ask = ev->e_actions.at(0);
  // A library action is named by its function and has exetype 1; "not" sets act_isnot, and
  // applying to object "o" gives act_who 0, the object's index.
  EXPECT_EQ(ask.act_exetype, 1);
  EXPECT_EQ(ask.act_funcname, u"action_if_variable");
  EXPECT_TRUE(ask.act_isquestion);
  EXPECT_TRUE(ask.act_isnot);
  EXPECT_TRUE(ask.act_useapplyto);
  EXPECT_EQ(ask.act_who, 0);
  EXPECT_EQ(ask.act_argumentcount, 3);
  // The numeric argument 2.5 is stored as its text "2.5".
  EXPECT_EQ(ask.act_argstring[1], u"2.5");
  const CAction& move = ev->e_actions.at(1);
  EXPECT_FALSE(move.act_isquestion);
  EXPECT_TRUE(move.act_userelative);
  EXPECT_TRUE(move.act_relative);
  EXPECT_EQ(move.act_argtype[0], 1);  // the directions are always text
  EXPECT_EQ(move.act_argtype[1], 0);
  EXPECT_EQ(move.act_argstring[1], u"3");

  // Each case overwrites o.json in the same project, so every later case replaces the earlier one.
  const RErrorCase cases[] = {
      {"unknown action", "objects/o.json", R"({"events": [{"type": "create", "actions": [{"action": "action_fly"}]}]})",
       "no action function is called \"action_fly\""},
      {"too few arguments", "objects/o.json",
       R"({"events": [{"type": "create", "actions": [{"action": "action_move_to", "arguments": [1]}]}]})",
       "action_move_to takes 2 arguments"},
      {"no arguments", "objects/o.json", R"({"events": [{"type": "create", "actions": [{"action": "action_if"}]}]})",
       "action_if needs \"arguments\""},
  };
  for (const RErrorCase& c : cases) {
    WriteText(dir / c.file, c.content);
    std::string message = BuildError(dir);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
}

TEST(Build, ErrorsNameTheFileAndPlace) {
  // Each case runs in a fresh project whose room takes its creation code from rm.qls, so the cases
  // can reach both the room file and that code file; syntax errors name line and column.
  const RErrorCase cases[] = {
      {"JSON syntax", "rooms/rm.json", "{\n  \"width\": 10,\n  \"height\" 20\n}", "rooms/rm.json:3:13: syntax error"},
      {"number too large", "rooms/rm.json", "{\n  \"width\": 1e400\n}", "rooms/rm.json:2:16: number overflow parsing '1e400'"},
      {"key given twice", "rooms/rm.json", "{\"width\": 10,\n \"height\": 5, \"width\": 20}",
       "rooms/rm.json:2:15: key \"width\" given twice"},
      {"key given twice inside", "rooms/rm.json", R"({"instances": [{"object": 0, "x": 1, "x": 2}]})",
       "rooms/rm.json:1:38: key \"x\" given twice"},
      {"wrong type", "rooms/rm.json", R"({"width": "wide"})", "rooms/rm.json: width: expected an integer"},
      {"unknown key", "rooms/rm.json", R"({"widht": 10})", "rooms/rm.json: unknown key \"widht\""},
      {"unknown object", "rooms/rm.json", R"({"instances": [{"object": "nobody"}]})",
       "rooms/rm.json: instances[0].object: no resource named \"nobody\" among the objects"},
      {"missing code file", "rooms/rm.json", R"({"creation_code": "gone.qls"})", "rooms/gone.qls: file not found"},
      {"outside the project", "rooms/rm.json", R"({"creation_code": "../../secret.qls"})",
       "lies outside the project folder"},
      {"absolute path", "rooms/rm.json", R"({"creation_code": "/etc/passwd"})", "must be a file name relative"},
      {"not Latin-1", "rooms/rm.qls", "a = 1;\nb = \"\xE2\x82\xAC\";", "rooms/rm.qls:2:6: only characters 0-255"},
      {"not Latin-1 in JSON", "rooms/rm.json", "{\"caption\": \"\xE2\x82\xAC\"}", "rooms/rm.json: caption: only characters 0-255"},
      {"unsafe order name", "game.json", R"({"rooms": ["../rm"]})", "game.json: rooms[0]: \"../rm\" is no safe file name"},
      {"missing resource file", "game.json", R"({"rooms": ["rm", "rm2"]})", "rooms/rm2.json: file not found"},
      {"room order index", "game.json", R"({"rooms": ["rm"], "room_order": [0, 5]})",
       "game.json: room_order[1]: no resource with index 5 among the rooms"},
      {"instance object index", "rooms/rm.json", R"({"instances": [{"object": 99999}]})",
       "rooms/rm.json: instances[0].object: no resource with index 99999 among the objects"},
      {"empty room order", "game.json", R"({"rooms": [null]})", "game.json: room_order: a game needs at least one room"},
  };
  for (const RErrorCase& c : cases) {
    CTempDir tmp;
    fs::path dir = MinimalProject(tmp);
    WriteText(dir / "rooms/rm.json", R"({"creation_code": "rm.qls"})");
    WriteText(dir / "rooms/rm.qls", "");
    WriteText(dir / c.file, c.content);
    std::string message = BuildError(dir);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
}

// A place deep inside a file is named once, as it is reached.
TEST(Build, NestedPlacesAreNamedOnce) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "objects": ["o"]})");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": 0, "actions": [{"code": "/abs.qls"}]}]})");
  EXPECT_EQ(BuildError(dir), (dir / "objects/o.json").string() +
                                 ": events[0].actions[0].code: \"/abs.qls\" must be a file name relative to the project file");
  WriteText(dir / "objects/o.json", R"({"events": [{"type": 0, "actions": [{"code": "../../x.qls"}]}]})");
  EXPECT_EQ(BuildError(dir), (dir / "objects/o.json").string() +
                                 ": events[0].actions[0].code: \"../../x.qls\" lies outside the project folder");
}

// A missing image and a file that is not a decodable image give different messages, each naming
// the image's full path.
TEST(Build, MissingImageIsAClearError) {
  CTempDir tmp;
  fs::path dir = MinimalProject(tmp);
  WriteText(dir / "game.json", R"({"rooms": ["rm"], "sprites": ["s"]})");
  WriteText(dir / "sprites/s.json", R"({"images": ["s.0.png"]})");
  EXPECT_EQ(BuildError(dir), (dir / "sprites/s.0.png").string() + ": file not found");
  WriteText(dir / "sprites/s.0.png", "not a picture");
  EXPECT_EQ(BuildError(dir), (dir / "sprites/s.0.png").string() + ": not an image file that can be decoded");
}

}  // namespace
