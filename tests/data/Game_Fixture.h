/*
 * Builds one in-memory game in which every resource list and every optional stored field holds a
 * value, for the record tests to write, read back and compare. Small helpers make repeatable
 * bitmaps, masks, byte streams and actions, and MakeFixtureGame fills a CGameData with them. The
 * game includes gaps left by AddEmpty and entries that store nothing optional. WriteGame
 * serialises a game with WriteBlock and returns the raw bytes, so that two games can be compared
 * byte for byte.
 */
#pragma once
// A small game that uses every resource kind and every optional stored field.
#include <cstring>

#include "runner/Run_GameData.h"

// Pixel values depend only on the seed and the index, so two calls with the same arguments give
// equal bitmaps, and the uint8_t casts wrap each channel modulo 256. Alpha is 0 for every pixel
// whose index is a multiple of 3 and 255 otherwise (pixels 0 and 3 are transparent), so both alpha
// values reach the stored form.
inline TBitmap32 FixtureBitmap(int w, int h, uint8_t seed) {
  TBitmap32 bm(w, h);
  for (int i = 0; i < w * h; ++i)
    bm.s_data[i] = TColor32{uint8_t(seed + i), uint8_t(seed * 3 + i), uint8_t(i * 7), uint8_t(i % 3 ? 255 : 0)};
  return bm;
}

// Sets a checkerboard (cells with an even x + y) inside the inclusive box and leaves the rest
// clear, so the box must lie within w x h. The bounding box is assigned directly, not computed, so
// the caller decides what gets stored.
inline TMask FixtureMask(int w, int h, RRect box) {
  TMask m;
  m.Create(w, h);
  for (int x = box.left; x <= box.right; ++x)
    for (int y = box.top; y <= box.bottom; ++y) m.Set(x, y, (x + y) % 2 == 0);
  m.i_bbox = box;
  return m;
}

// Uses the characters of text as raw bytes, exactly text.size() of them, with no terminator.
inline CStream FixtureBytes(std::string_view text) {
  return CStream(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Type 1 gives a question action with a function name and the not flag set. Type 2 gives kind 7,
// no function name and the code string. All eight argument kinds hold distinct values, although
// only two arguments are counted.
inline CAction FixtureAction(int exetype, std::u16string code) {
  CAction a;
  a.act_libid = 1;
  a.act_id = 603;
  a.act_kind = exetype == 2 ? 7 : 0;
  a.act_userelative = true;
  a.act_isquestion = exetype == 1;
  a.act_useapplyto = true;
  a.act_exetype = exetype;
  a.act_funcname = exetype == 1 ? u"action_move" : u"";
  a.act_codestring = code;
  a.act_argumentcount = 2;
  a.act_argtype = {1, 0, 2, 3, 4, 5, 6, 15};
  a.act_who = -2;
  a.act_relative = true;
  a.act_argstring[0] = u"'hello'";
  a.act_argstring[1] = u"x + 1";
  a.act_isnot = exetype == 1;
  return a;
}

inline CGameData MakeFixtureGame() {
  CGameData g;
  g.g_unused1 = 1234321;
  g.g_unused2 = 7;
  g.g_reserved1 = 3;
  g.g_debugmode = true;
  g.g_reserved2 = 5;
  RGameSettings& s = g.g_settings;
  s.Fullscreen = true;
  s.Scaling = -1;
  s.WindowColor = 0x123456;
  s.SetResolution = true;
  s.ColorDepth = 2;
  s.Resolution = 3;
  s.Frequency = 4;
  s.NoScreenSaver = false;
  s.Priority = 2;
  // The bar pictures are set while ShowProgressBar keeps its default; the Settings test shows that
  // these pictures are stored only when the bar is shown.
  s.ProgressBackImage = FixtureBitmap(4, 2, 1);
  s.ProgressFrontImage = FixtureBitmap(3, 2, 2);
  s.LoadingImage = FixtureBitmap(5, 5, 9);
  s.LoadingImageTransparent = true;
  s.LoadingImageAlpha = 128;
  s.UninitializedAsZero = true;
  s.ScriptArgumentCheck = false;
  g.g_helpername = u"helper.dll";
  g.g_helper = FixtureBytes("MZ helper library bytes");

  g.g_unused = {11, 22, 33};
  g.g_reserved3 = 9;
  g.g_gameid = 424242;
  // Each byte is i * 17, so the last one is 15 * 17 = 255, which the round-trip test checks.
  for (int i = 0; i < 16; ++i) g.g_guid[i] = uint8_t(i * 17);

  CExtensionPackage pkg;
  pkg.s_name = u"Pack";
  pkg.s_folder = u"temp123";
  CExtensionFile dll;
  dll.s_filename = u"pack.dll";
  dll.s_kind = 1;
  dll.s_init = u"pack_init";
  dll.s_final = u"pack_final";
  CExtensionFunction fn;
  // The padded name and the empty external name are read back as stored. Only NormaliseForRun
  // trims the name to "pack_add", copies it to the external name and, because there are five
  // arguments, sets the argument and return kinds to 2.
  fn.s_name = u" pack_add ";
  fn.s_extname = u"";
  fn.s_id = 3;
  fn.s_argcount = 5;
  fn.s_argtype[0] = 1;
  fn.s_returntype = 7;
  dll.s_functions.push_back(fn);
  dll.s_constants.push_back({u"PACK_MAX", u"10"});
  dll.s_data = FixtureBytes("dll bytes");
  // A file with no data sits between two files with data; the round-trip test then checks that the
  // third file's data comes back intact.
  CExtensionFile empty;
  empty.s_filename = u"readme.txt";
  empty.s_kind = 3;
  CExtensionFile script;
  script.s_filename = u"pack.qls";
  script.s_kind = 2;
  script.s_data = FixtureBytes("#define pack_twice\nreturn argument0*2");
  pkg.s_includes = {dll, empty, script};
  g.g_extensions.push_back(pkg);

  // Add followed by AddEmpty leaves index 1 as a gap, which must read back as absent
  // (MissingEntriesKeepTheirIndices checks this).
  CTrigger& trig = g.g_triggers.Add(u"");
  trig.i_name = u"Low health";
  trig.i_condition = u"return health < 10";
  trig.i_moment = 2;
  trig.i_constname = u"tr_low";
  g.g_triggers.AddEmpty();
  g.g_constants = {{u"MAX_LIVES", u"3"}, {u"TITLE", u"\"Q\""}};

  CSound& snd = g.g_sounds.Add(u"snd_jump");
  snd.s_kind = 0;
  snd.s_extension = u".wav";
  snd.s_origname = u"jump.wav";
  snd.s_sound = FixtureBytes("RIFF....WAVE");
  snd.s_effects = 5;
  snd.s_volume = 0.5;
  snd.s_pan = -0.25;
  snd.s_preload = false;
  // Index 1 is a gap and index 2 is a sound without data, so the reader must keep both positions
  // and leave s_sound unset for the last one.
  g.g_sounds.AddEmpty();
  CSound& silent = g.g_sounds.Add(u"snd_none");
  silent.s_kind = 3;

  CSprite& spr = g.g_sprites.Add(u"spr_player");
  spr.i_xorig = 2;
  spr.i_yorig = -1;
  spr.i_bitmap = {FixtureBitmap(6, 4, 1), FixtureBitmap(6, 4, 2)};
  spr.i_numb = 2;
  spr.i_sepmasks = true;
  // The bounding box is expected to be the union of the two mask boxes. Left 0 and bottom 3 come
  // from the second box, top 0 from the first and right 5 from the second, giving {0, 0, 5, 3} as
  // the round-trip test checks.
  spr.i_mask = {FixtureMask(6, 4, {1, 0, 3, 2}), FixtureMask(6, 4, {0, 1, 5, 3})};
  spr.ComputeBoundingBox();
  // This sprite has separate masks but no images, so there is nothing to mask and nothing of the
  // masks is stored.
  CSprite& blank = g.g_sprites.Add(u"spr_empty");
  blank.i_sepmasks = true;
  CSprite& shared = g.g_sprites.Add(u"spr_shared");
  shared.i_bitmap = {FixtureBitmap(2, 2, 3), FixtureBitmap(2, 2, 4)};
  shared.i_numb = 2;
  // Two images share one mask, and the reloaded sprite must keep exactly one.
  shared.i_mask = {FixtureMask(2, 2, {0, 0, 1, 1})};

  CBackground& back = g.g_backgrounds.Add(u"bg_sky");
  back.i_bitmap = FixtureBitmap(8, 4, 5);
  g.g_backgrounds.AddEmpty();

  CPath& path = g.g_paths.Add(u"path_loop");
  path.i_kind = 1;
  path.i_closed = false;
  path.i_precision = 6;
  path.i_points = {{0, 0, 100}, {32.5, -8, 50}, {64, 64, 200}};

  g.g_scripts.Add(u"scr_hello").s_text = u"show_debug_message(\"h\u00e9llo\")";
  g.g_scripts.AddEmpty();

  CFont& font = g.g_fonts.Add(u"fnt_main");
  font.s_name = u"Arial";
  font.s_size = 14;
  font.s_bold = true;
  font.s_italic = true;
  font.s_first = 32;
  font.s_last = 127;
  font.s_charset = 204;
  font.s_AntiAlias = 1;
  // Every character from 32 to 127 gets the same metrics except 65, whose height of 15 is the
  // largest; the reloaded s_FontHeight must therefore be 15.
  for (int i = 32; i < 128; ++i) {
    font.s_x[i] = i;
    font.s_y[i] = 1;
    font.s_w[i] = 7;
    font.s_h[i] = i == 65 ? 15 : 12;
    font.s_shift[i] = 8;
    font.s_offset[i] = -1;
  }
  font.s_bw = 4;
  font.s_bh = 3;
  // Twelve bytes, the product of s_bw and s_bh.
  font.s_bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255};

  CTimeLine& tl = g.g_timelines.Add(u"tl_intro");
  tl.s_step = {0, 30};
  // Two steps, at 0 and 30, with one action each: a code action first and a question action
  // second.
  tl.s_event.resize(2);
  tl.s_event[0].e_actions.push_back(FixtureAction(2, u"x += 1"));
  tl.s_event[1].e_actions.push_back(FixtureAction(1, u""));

  CObject& obj = g.g_objects.Add(u"obj_player");
  obj.o_spriteindex = 0;
  obj.o_solid = true;
  obj.o_visible = false;
  obj.o_depth = -10;
  obj.o_persistent = true;
  obj.o_parent = 1;
  obj.o_mask = 2;
  obj.AddEvent(0, 0).e_actions.push_back(FixtureAction(2, u"hp = 3"));
  obj.AddEvent(2, 5).e_actions.push_back(FixtureAction(1, u""));
  obj.AddEvent(4, 1).e_actions.push_back(FixtureAction(2, u"other.x = 0"));
  obj.AddEvent(9, 65);  // stored with no actions
  g.g_objects.AddEmpty();
  CObject& bare = g.g_objects.Add(u"obj_bare");
  // A last event type of -1 makes the object store no event lists at all, as the Object test
  // shows.
  bare.o_lasteventtype = -1;

  CRoom& room = g.g_rooms.Add(u"rm_start");
  room.r_caption = u"Start";
  room.r_width = 800;
  room.r_height = 600;
  room.r_speed = 60;
  room.r_persistent = true;
  room.r_color = 255;
  room.r_showcolor = false;
  room.r_code = u"global.level = 1";
  // The round-trip test expects the reader to derive xscale 100 and yscale 150 for this background
  // from the 8 x 4 image and the 800 x 600 room.
  room.r_background[0] = CBack{true, false, 0, 10, 20, false, true, 2, -1, 1, 1, 16777215, 1, true};
  room.r_background[7].foreground = true;
  room.r_enableviews = true;
  room.r_view[1] = CView{true, 1, 2, 320, 240, 3, 4, 640, 480, 0, 16, 8, 4, 5, 0};
  // The instance ids and the tile id below equal g_lastinstanceid and g_lasttileid, which are set
  // further down.
  room.r_instances = {{10, 20, 0, 100001, u"speed = 2"}, {30, 40, 0, 100002, u""}};
  room.r_tile = {RTile{16, 32, 0, 0, 0, 8, 4, 1000, 10000001}};
  CRoom& small = g.g_rooms.Add(u"rm_small");
  // Zero background and view counts mean no entries are stored for them, and the reader fills in
  // the defaults checked in the Room test.
  small.r_backcount = 0;
  small.r_viewcount = 0;
  g.g_lastinstanceid = 100002;
  g.g_lasttileid = 10000001;

  CDataFile df;
  df.s_filename = u"data.txt";
  df.s_origname = u"/home/me/data.txt";
  df.s_exists = true;
  df.s_size = 5;
  df.s_store = true;
  df.s_data = FixtureBytes("hello");
  df.s_exportaction = 3;
  df.s_exportdir = u"out";
  df.s_overwrite = true;
  df.s_freedata = false;
  df.s_removeend = false;
  CDataFile ref;
  ref.s_filename = u"external.bin";
  ref.s_exists = true;
  // This file exists but is not stored, so no data is written for it, as the DataFile test checks.
  ref.s_store = false;
  g.g_datafiles = {df, ref};

  g.g_gameinfo.i_color = 0xE0FFFF;
  g.g_gameinfo.i_embedded = true;
  g.g_gameinfo.i_caption = u"About";
  g.g_gameinfo.i_left = -5;
  // A width far beyond any screen must survive loading unchanged.
  g.g_gameinfo.i_width = 100000;
  g.g_gameinfo.i_text = FixtureBytes("{\\rtf1 Hello}");
  g.g_libinit = {u"globalvar a;", u"a = 1;"};
  g.g_roomorder = {1, 0};
  return g;
}

// Returns only the written bytes; the position in the block is not part of the result.
inline std::vector<uint8_t> WriteGame(const CGameData& g) {
  CStream block;
  g.WriteBlock(block);
  return block.s_data;
}
