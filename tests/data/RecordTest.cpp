/*
 * Tests the stored form of each game record. A whole-game write, read and rewrite must give
 * identical bytes, and smaller tests feed single records hand-built integer sequences to check
 * defaults, optional fields, counts and the refusal of wrong versions. Save and Load wrap
 * SaveToStream and LoadFromStream, and Ints builds raw integers. The last test checks that a
 * CInflateBudget also limits how many actions an event may load.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runner/Run_GameData.h"
#include "data/BM32_Stored.h"
#include "graphics/Sprite_MaskStored.h"
#include "tests/data/Game_Fixture.h"

namespace {

template <class T>
std::vector<uint8_t> Save(const T& record) {
  CStream s;
  record.SaveToStream(s);
  return s.s_data;
}

// Reads a record that must be accepted and use up exactly its bytes.
template <class T>
T Load(const std::vector<uint8_t>& bytes) {
  // Uses EXPECT rather than ASSERT, so a refused or partly consumed record is still returned and
  // the caller's own checks still run on it.
  CStream s(bytes);
  T record;
  EXPECT_TRUE(record.LoadFromStream(s));
  EXPECT_TRUE(s.AtEnd());
  return record;
}

// Each value becomes four little-endian bytes (Ints({-2}) is FE FF FF FF), so records can be built
// byte-exact.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  CStream s;
  for (int32_t v : values) s.WriteInteger(v);
  return s.s_data;
}

TEST(GameData, EveryFieldSurvivesWriteReadWrite) {
  CGameData game = MakeFixtureGame();
  std::vector<uint8_t> first = WriteGame(game);
  CStream block(first);
  CGameData back;
  ASSERT_EQ(back.ReadBlock(block), ELoadStatus::Ok);
  EXPECT_TRUE(block.AtEnd());
  // Rewriting the loaded game must reproduce the first bytes exactly, which shows that no field
  // was lost, moved or replaced by a default along the way.
  EXPECT_EQ(WriteGame(back), first);

  // Spot checks that the reader put things where they belong.
  EXPECT_TRUE(back.g_debugmode);
  EXPECT_EQ(back.g_gameid, 424242);
  EXPECT_EQ(back.g_guid[15], 255);
  EXPECT_EQ(back.g_settings.LoadingImage->s_data, game.g_settings.LoadingImage->s_data);
  EXPECT_TRUE(back.g_settings.UninitializedAsZero);
  EXPECT_FALSE(back.g_settings.ScriptArgumentCheck);
  EXPECT_EQ(back.g_extensions[0].s_includes[2].s_data, game.g_extensions[0].s_includes[2].s_data);
  // The name is read as stored; trimming happens only in NormaliseForRun.
  EXPECT_EQ(back.g_extensions[0].s_includes[0].s_functions[0].s_name, u" pack_add ");  // as stored
  EXPECT_EQ(back.g_triggers.Get(0)->i_constname, u"tr_low");
  EXPECT_EQ(back.g_sounds.Get(0)->s_sound->s_data, game.g_sounds.Get(0)->s_sound->s_data);
  EXPECT_FALSE(back.g_sounds.Get(2)->s_sound);
  EXPECT_EQ(back.g_sprites.Get(0)->i_bbox, (RRect{0, 0, 5, 3}));
  EXPECT_EQ(back.g_sprites.Get(0)->i_mask[1].Get(1, 1), game.g_sprites.Get(0)->i_mask[1].Get(1, 1));
  EXPECT_EQ(back.g_sprites.Get(2)->i_mask.size(), 1u);
  EXPECT_EQ(back.g_fonts.Get(0)->s_charset, 204);
  EXPECT_EQ(back.g_fonts.Get(0)->s_FontHeight, 15);
  EXPECT_EQ(back.g_scripts.Get(0)->s_text, game.g_scripts.Get(0)->s_text);
  EXPECT_EQ(back.g_timelines.Get(0)->s_event[0].e_actions[0].act_codestring, u"x += 1");
  EXPECT_EQ(back.g_objects.Get(0)->GetEvent(4, 1)->e_actions[0].act_who, -2);
  const CRoom& room = *back.g_rooms.Get(0);
  EXPECT_EQ(room.r_background[0].xscale, 100.0);  // stretched 8 x 4 background over 800 x 600
  EXPECT_EQ(room.r_background[0].yscale, 150.0);
  EXPECT_EQ(room.r_view[1].hborder, 16);
  EXPECT_EQ(room.r_instances[0].i_initcode, u"speed = 2");
  EXPECT_EQ(back.g_lasttileid, 10000001);
  EXPECT_EQ(back.g_datafiles[0].s_data.s_data, game.g_datafiles[0].s_data.s_data);
  EXPECT_EQ(back.g_gameinfo.i_width, 100000);  // not fitted to any desktop while loading
  EXPECT_EQ(back.g_roomorder, (std::vector<int32_t>{1, 0}));
}

TEST(GameData, MissingEntriesKeepTheirIndices) {
  CGameData game = MakeFixtureGame();
  std::vector<uint8_t> bytes = WriteGame(game);
  CStream block(bytes);
  CGameData back;
  ASSERT_EQ(back.ReadBlock(block), ELoadStatus::Ok);
  // The count includes the gap: three entries, where index 1 does not exist but still has an empty
  // name slot.
  EXPECT_EQ(back.g_sounds.Count(), 3);
  EXPECT_FALSE(back.g_sounds.Exists(1));
  EXPECT_EQ(back.g_sounds.s_names[1], u"");
  EXPECT_EQ(back.g_sounds.s_names[2], u"snd_none");
  EXPECT_EQ(back.g_objects.s_names[2], u"obj_bare");
  EXPECT_FALSE(back.g_triggers.Exists(1));
}

TEST(GameData, RunnerNormalisesExtensionFunctions) {
  CGameData game = MakeFixtureGame();
  // NormaliseForRun changes the game in place, while the stored form keeps the padded name, as the
  // round-trip test shows.
  game.NormaliseForRun();
  const CExtensionFunction& fn = game.g_extensions[0].s_includes[0].s_functions[0];
  EXPECT_EQ(fn.s_name, u"pack_add");
  EXPECT_EQ(fn.s_extname, u"pack_add");
  EXPECT_EQ(fn.s_argtype[0], 2);  // more than 4 arguments: all reals
  EXPECT_EQ(fn.s_returntype, 2);
}

TEST(Settings, NoBarPicturesWithoutProgressBar) {
  RGameSettings s;
  s.ShowProgressBar = false;
  s.ProgressBackImage = FixtureBitmap(2, 2, 1);  // not stored
  s.LoadingImage = FixtureBitmap(1, 1, 1);
  RGameSettings back = Load<RGameSettings>(Save(s));
  EXPECT_FALSE(back.ProgressBackImage);
  ASSERT_TRUE(back.LoadingImage);
  EXPECT_EQ(back.LoadingImage->s_data, s.LoadingImage->s_data);

  // The content is exactly 128 bytes without the bar pictures and their two flags.
  RGameSettings plain;
  plain.ShowProgressBar = false;
  // The first integer is the version, and the content follows as one compressed block. Showing the
  // bar adds 136 - 128 = 8 bytes: the two 4-byte flags that say whether each bar picture is
  // present.
  CStream stored(Save(plain));
  stored.ReadInteger();
  EXPECT_EQ(stored.ReadStreamC().Size(), 128u);
  plain.ShowProgressBar = true;
  CStream with_bar(Save(plain));
  with_bar.ReadInteger();
  EXPECT_EQ(with_bar.ReadStreamC().Size(), 136u);
}

TEST(Settings, DefaultsAndWrongVersion) {
  RGameSettings s;
  s.Scaling = 5;
  // Version 799 is refused and the fields revert to their defaults: the test expects Scaling to go
  // from 5 back to 100.
  CStream bad(Ints({799}));
  EXPECT_FALSE(s.LoadFromStream(bad));
  EXPECT_EQ(s.Scaling, 100);
  EXPECT_TRUE(s.ScriptArgumentCheck);
  EXPECT_EQ(s.LoadingImageAlpha, 255);
}

TEST(Sound, WithoutDataEffectsFollowTheFlag) {
  CSound s;
  s.s_kind = 1;
  s.s_effects = 9;
  std::vector<uint8_t> bytes = Save(s);
  CStream str(bytes);
  // Skips the version, the kind, the extension and the original name. The data flag is false, yet
  // the effects integer still follows it.
  str.ReadInteger();
  str.ReadInteger();
  str.ReadString();
  str.ReadString();
  EXPECT_FALSE(str.ReadBoolean());
  EXPECT_EQ(str.ReadInteger(), 9);
  CSound back = Load<CSound>(bytes);
  EXPECT_FALSE(back.s_sound);
  // A sound with no data keeps -1 as its id.
  EXPECT_EQ(back.s_soundid, -1);
}

TEST(Sprite, NoImagesMeansNoMasks) {
  CSprite s;
  s.i_sepmasks = true;
  s.i_mask.resize(3);  // ignored: nothing to mask
  std::vector<uint8_t> bytes = Save(s);
  // Version 800, origin 0 and 0, no images, then the separate-masks flag as 1; none of the three
  // masks is written.
  EXPECT_EQ(bytes, Ints({800, 0, 0, 0, 1}));
  CSprite back = Load<CSprite>(bytes);
  EXPECT_TRUE(back.i_mask.empty());
  EXPECT_EQ(back.i_bbox, RRect{});
}

TEST(Sprite, BadBitmapAndMaskRecordsStayEmpty) {
  CStream str;
  for (int32_t v : {800, 1, 2, 1}) str.WriteInteger(v);  // origin, one image
  for (int32_t v : {801, 5, 5}) str.WriteInteger(v);     // image with a wrong version
  str.WriteBoolean(false);
  str.WriteInteger(801);  // mask with a wrong version
  str.SetPosition(0);
  CSprite s;
  // The sprite record is accepted even though its image and mask records are refused. Those stay
  // empty, and the image count stays 1.
  EXPECT_TRUE(s.LoadFromStream(str));
  EXPECT_EQ(s.i_numb, 1);
  EXPECT_TRUE(s.i_bitmap[0].IsEmpty());
  EXPECT_EQ(s.i_mask[0].i_w, 0);
}

TEST(Bitmap, RecordVersionAndShortPixels) {
  TBitmap32 bm = FixtureBitmap(2, 2, 1);
  CStream wrong(Ints({700, 1, 1}));
  // Version 700 is refused before anything changes, so the width stays 2.
  EXPECT_FALSE(BitmapLoadFromStream(bm, wrong));
  EXPECT_EQ(bm.s_w, 2);  // untouched
  // The record is too short for the 2 x 2 pixels it declares, so loading fails and clears the
  // bitmap, yet the whole record is still consumed.
  CStream shortpix(Ints({800, 2, 2, 4, 0}));
  EXPECT_FALSE(BitmapLoadFromStream(bm, shortpix));
  EXPECT_TRUE(bm.IsEmpty());
  EXPECT_TRUE(shortpix.AtEnd());
}

TEST(Mask, RowsFromTheTopAndBoxOrder) {
  // 2 x 2, box stored left, right, bottom, top; cells row by row.
  TMask m;
  // Worked example: version 800, width 2, height 2, then the box as left 0, right 1, bottom 1, top
  // 0. The cells follow as 1, 0 for row 0 and 0, 2 for row 1, and any nonzero cell counts as set.
  CStream str(Ints({800, 2, 2, 0, 1, 1, 0, 1, 0, 0, 2}));
  ASSERT_TRUE(MaskLoadFromStream(m, str));
  EXPECT_TRUE(m.Get(0, 0));
  EXPECT_FALSE(m.Get(1, 0));
  EXPECT_TRUE(m.Get(1, 1));
  EXPECT_EQ(m.i_bbox, (RRect{0, 0, 1, 1}));
  // Writing back gives the same integers except the last cell, which is saved as 1.
  std::vector<uint8_t> expect = Ints({800, 2, 2, 0, 1, 1, 0, 1, 0, 0, 1});
  CStream out;
  MaskSaveToStream(m, out);
  EXPECT_EQ(out.s_data, expect);
}

TEST(Font, PackedFirstCharacter) {
  struct Case { uint32_t packed; int first, charset, antialias; };
  // As the cases show, the low 16 bits give the first character, bits 16 to 23 the charset, and
  // the top byte one more than the anti-alias level. A zero charset reads as 1 and a zero top byte
  // as level 3, so a packed value of 32 gives first 32, charset 1 and anti-alias 3.
  for (Case c : {Case{2u << 24 | 204u << 16 | 32, 32, 204, 1}, Case{32, 32, 1, 3},
                 Case{0xFFu << 24 | 0xFFFF, 65535, 1, 254}, Case{1u << 24 | 0x0400FF, 255, 4, 0}}) {
    int first, charset, aa;
    CFont::DecodeFirst(static_cast<int32_t>(c.packed), first, charset, aa);
    EXPECT_EQ(first, c.first) << std::hex << c.packed;
    EXPECT_EQ(charset, c.charset) << std::hex << c.packed;
    EXPECT_EQ(aa, c.antialias) << std::hex << c.packed;
  }
  // A stored form with the "default" zeros is written back as it was.
  CFont f;
  std::vector<uint8_t> bytes = Save(f);
  CStream str(bytes);
  // The name is skipped as a single integer, its length, which is enough only while the default
  // font's name is empty.
  for (int i = 0; i < 5; ++i) str.ReadInteger();  // version, name, size, bold, italic
  size_t at = str.Position();
  // Overwrites the packed first-character integer with 32, leaving zero charset and anti-alias
  // bytes.
  bytes[at] = 32;
  bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
  CFont back = Load<CFont>(bytes);
  EXPECT_EQ(back.s_AntiAlias, 3);
  // The zero bytes read as charset 1 and level 3 but are written back as zeros, so the saved form
  // is unchanged; only a field that is then changed gets encoded.
  EXPECT_EQ(Save(back), bytes);
  back.s_charset = 2;  // a change is encoded
  CFont changed = Load<CFont>(Save(back));
  EXPECT_EQ(changed.s_charset, 2);
  EXPECT_EQ(changed.s_AntiAlias, 3);
}

TEST(Object, EventListsAsStored) {
  // Alarm 5 alone: numbers 0-4 read as absent.
  CObject alarm;
  alarm.AddEvent(2, 5).e_actions.push_back(FixtureAction(2, u"a"));
  CObject back = Load<CObject>(Save(alarm));
  // EventCount runs to the highest stored number plus one, which is 6 here.
  EXPECT_EQ(back.EventCount(2), 6);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(back.GetEvent(2, n), nullptr);
  EXPECT_NE(back.GetEvent(2, 5), nullptr);

  // Version 430 and the object's fixed fields; the integers that follow decide which event lists
  // are stored.
  std::vector<uint8_t> head = Ints({430, -1, 0, 1, 0, 0, -1, -1});
  std::vector<uint8_t> none = head;
  none.resize(none.size() + 4, 0xFF);  // last event type -1: the record ends
  CObject no_lists = Load<CObject>(none);
  EXPECT_EQ(no_lists.o_lasteventtype, -1);
  EXPECT_EQ(Save(no_lists), none);

  std::vector<uint8_t> all_empty = head;
  // Last event type 11, then twelve -1 values, one list terminator for each type from 0 to 11, so
  // every list exists but is empty.
  std::vector<uint8_t> tail = Ints({11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  all_empty.insert(all_empty.end(), tail.begin(), tail.end());
  CObject empty_lists = Load<CObject>(all_empty);
  for (int t = 0; t < CObject::kEventTypes; ++t) EXPECT_EQ(empty_lists.EventCount(t), 0);
  // The same bytes come back, so an empty list stays distinct from a missing one.
  EXPECT_EQ(Save(empty_lists), all_empty);
}

TEST(Object, WrongVersionsFailTheRecord) {
  struct Case { const char* name; std::vector<int32_t> tail; };
  std::vector<Case> cases = {
      {"event type above 11", {12}},
      {"event version", {0, 0, 401, 0}},
      {"action version", {0, 0, 400, 1, 441, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case appends its own tail to the same object head, so only the tail decides the
    // failure.
    CStream str(Ints({430, -1, 0, 1, 0, 0, -1, -1}));
    // Moving to the end makes the writes append rather than overwrite the head.
    str.SetPosition(str.Size());
    for (int32_t v : c.tail) str.WriteInteger(v);
    str.SetPosition(0);
    CObject o;
    EXPECT_FALSE(o.LoadFromStream(str)) << c.name;
  }
  // The head itself carries version 431, which is refused.
  CStream wrong(Ints({431}));
  CObject o;
  EXPECT_FALSE(o.LoadFromStream(wrong));
}

TEST(Action, MoreThanEightArgumentsFail) {
  CAction a = FixtureAction(2, u"x");
  std::vector<uint8_t> bytes = Save(a);
  CAction back = Load<CAction>(bytes);
  EXPECT_EQ(back.act_argstring[1], u"x + 1");
  // Three stored kinds and no stored strings: kinds past the count read as 0 and strings as empty.
  // The counts themselves are kept, so the rewrite matches.
  a.act_argtypecount = 3;
  a.act_argstringcount = 0;
  CAction fewer = Load<CAction>(Save(a));
  EXPECT_EQ(fewer.act_argtype[2], 2);
  EXPECT_EQ(fewer.act_argtype[3], 0);
  EXPECT_EQ(fewer.act_argstring[0], u"");
  EXPECT_EQ(Save(fewer), Save(a));
  // Nine argument kinds.
  CStream nine(Ints({440, 1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 9}));
  CAction bad;
  EXPECT_FALSE(bad.LoadFromStream(nine));
}

TEST(Room, StoredCountsAndDefaults) {
  CRoom none;
  none.r_backcount = 0;
  none.r_viewcount = 0;
  // Both instances use object 3, to check that instances keep their stored order.
  none.r_instances = {{1, 2, 3, 100001, u""}, {5, 6, 3, 100002, u"x"}};
  CRoom back = Load<CRoom>(Save(none));
  for (const CBack& b : back.r_background) {
    EXPECT_EQ(b.index, -1);
    EXPECT_TRUE(b.htiled);
    EXPECT_EQ(b.xscale, 1.0);
  }
  EXPECT_EQ(back.r_view[0].wview, 640);
  EXPECT_EQ(back.r_instances[1].i_id, 100002);  // same object, stored order kept
  // The loaded counts stay zero, so rewriting gives the same bytes.
  EXPECT_EQ(Save(back), Save(none));

  CRoom nine;
  std::vector<uint8_t> bytes = Save(nine);
  CStream str(bytes);
  // Skips the version, the caption, six integers and the code string, which lands on the
  // background count.
  str.ReadInteger();
  str.ReadString();
  for (int i = 0; i < 6; ++i) str.ReadInteger();
  str.ReadString();
  // Sets the low byte of that count to 9; the other three bytes are zero for any count below 256,
  // so the count reads as 9 and must be refused.
  bytes[str.Position()] = 9;
  CStream bad(bytes);
  EXPECT_FALSE(nine.LoadFromStream(bad));
}

TEST(Room, StretchNeedsABackgroundSize) {
  CRoom r;
  r.r_background[2].stretch = true;
  // A zero width leaves xscale at 1.0, while the height of 48 still sets yscale to 10.0 from the
  // room's height.
  r.ApplyStretch(2, 0, 48);
  EXPECT_EQ(r.r_background[2].xscale, 1.0);
  EXPECT_EQ(r.r_background[2].yscale, 10.0);
  // Background 3 is not stretched, so its scale stays as it was.
  r.ApplyStretch(3, 64, 48);  // not stretched
  EXPECT_EQ(r.r_background[3].xscale, 1.0);
}

TEST(Records, WrongVersionsAreRefused) {
  struct Case { const char* name; std::function<bool(CStream&)> load; };
  std::vector<Case> cases = {
      {"sound", [](CStream& s) { return CSound().LoadFromStream(s); }},
      {"sprite", [](CStream& s) { return CSprite().LoadFromStream(s); }},
      {"background", [](CStream& s) { return CBackground().LoadFromStream(s); }},
      {"path", [](CStream& s) { return CPath().LoadFromStream(s); }},
      {"script", [](CStream& s) { return CScript().LoadFromStream(s); }},
      {"font", [](CStream& s) { return CFont().LoadFromStream(s); }},
      {"time line", [](CStream& s) { return CTimeLine().LoadFromStream(s); }},
      {"trigger", [](CStream& s) { return CTrigger().LoadFromStream(s); }},
      {"room", [](CStream& s) { return CRoom().LoadFromStream(s); }},
      {"included file", [](CStream& s) { return CDataFile().LoadFromStream(s); }},
      {"game information", [](CStream& s) { return RGameInfo().LoadFromStream(s); }},
      {"package", [](CStream& s) { return CExtensionPackage().LoadFromStream(s); }},
  };
  for (const Case& c : cases) {
    // A lone integer 1 is not an accepted version for any of these records.
    CStream s(Ints({1}));
    EXPECT_FALSE(c.load(s)) << c.name;
  }
}

TEST(DataFile, DataOnlyWhenExistingAndStored) {
  CDataFile f;
  f.s_exists = true;
  f.s_store = false;
  f.s_data = FixtureBytes("not written");
  CDataFile back = Load<CDataFile>(Save(f));
  EXPECT_EQ(back.s_data.Size(), 0u);
  // Export action 2 and removeend true are the defaults of a new CDataFile, carried through the
  // round trip.
  EXPECT_EQ(back.s_exportaction, 2);
  EXPECT_TRUE(back.s_removeend);
}

}  // namespace

namespace {

TEST(Event, LongActionListsCountAgainstTheBudget) {
  CEvent ev;
  // Ten thousand copies of one code action, so the count of actions rather than their size is what
  // is tested.
  ev.e_actions.assign(10000, FixtureAction(2, u"x"));
  CStream stored;
  ev.SaveToStream(stored);
  stored.SetPosition(0);
  {
    // The 1 MiB budget applies only inside this scope, and loading the same actions under it
    // throws EStreamDecompress.
    CInflateBudget budget(1 << 20);
    CEvent back;
    EXPECT_THROW(back.LoadFromStream(stored), EStreamDecompress);
  }
  stored.SetPosition(0);
  CEvent back;
  // Outside the budget's scope, the same bytes load completely.
  EXPECT_TRUE(back.LoadFromStream(stored));
  EXPECT_EQ(back.Number(), 10000);
}

}  // namespace
