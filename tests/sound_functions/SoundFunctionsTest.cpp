// Sound functions through their registered handlers, on the loopback device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runner/Run_Libraries.h"
#include "SoundCall.h"
#include "script/Code_Function.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Effects.h"
#include "sound/Sound_Main.h"

namespace {

// Every test starts with an empty sound table on the loopback device, with messages drained.
class SoundFunctions : public testing::Test {
 protected:
  void SetUp() override {
    SoundSetMessageHandler([](const std::u16string&) {});
    ASSERT_TRUE(SoundInit(TAudioMode::Loopback));
    SoundClearAll();
    // Drops messages left over from earlier tests, so each test sees only its own.
    TakeMessages();
  }
  void TearDown() override {
    SoundClearAll();
    SoundFinish();
    SoundSetMessageHandler(nullptr);
  }
  // Follows a sound's index to its loaded sample and returns that sample's playback settings. It
  // is only usable while the sound is loaded, that is while s_soundid names a sample.
  const RSoundPath& PathOf(double sound) { return *SampleGet(SoundGet(int(sound))->s_soundid)->path; }
};

// Each sound and CD built-in must be registered with exactly this many arguments.
TEST(SoundFunctionTable, ArgumentCounts) {
  const std::pair<const char*, int> counts[] = {
      {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
      {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_background_tempo", 1},
      {"sound_global_volume", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
      {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7}, {"sound_effect_echo", 6},
      {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3}, {"sound_effect_equalizer", 4},
      {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
      {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7},
      {"sound_exists", 1}, {"sound_name", 1}, {"sound_get_name", 1}, {"sound_get_kind", 1},
      {"sound_get_preload", 1}, {"sound_discard", 1}, {"sound_restore", 1}, {"sound_add", 3},
      {"sound_replace", 4}, {"sound_delete", 1},
      {"cd_init", 0}, {"cd_present", 0}, {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0},
      {"cd_length", 0}, {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2},
      {"cd_stop", 0}, {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
      {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1}};
  FunctionsRegisterAll();
  for (const auto& [name, count] : counts) {
    int index = FunctionFindBuiltin(U16(name));
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(FunctionTable()[size_t(index)].f_argnumb, count) << name;
  }
}

TEST_F(SoundFunctions, MissingSoundReportsAndChangesNothing) {
  // A sound that was added and then deleted, next to index 7 (never added) and -1 below.
  double deleted = AddSound("gone", SOUND_KIND_NORMAL, MakeWav(0.1));
  SoundDelete(deleted);
  const std::pair<const char*, int> calls[] = {
      {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_volume", 2}, {"sound_fade", 3},
      {"sound_pan", 2}, {"sound_effect_set", 2}, {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7},
      {"sound_effect_echo", 6}, {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3},
      {"sound_effect_equalizer", 4}, {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4},
      {"sound_3d_set_sound_velocity", 4}, {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7}};
  FunctionsRegisterAll();
  for (RValue index : {RValue(deleted), RValue(7), RValue(-1)}) {
    for (const auto& [name, count] : calls) {
      // Every argument is 0.5 except the first, which is the sound index under test.
      std::vector<RValue> args(size_t(count), RValue(0.5));
      args[0] = index;
      EXPECT_EQ(Call(name, args).val, 0) << name;
      // Each setter answers 0 and reports exactly one message, which TakeMessages clears before
      // the next call.
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Sound does not exist."}) << name;
    }
    // sound_isplaying answers 0 for a missing sound without reporting anything.
    EXPECT_EQ(Call("sound_isplaying", {index}).val, 0);
    EXPECT_TRUE(TakeMessages().empty());
  }
  // Every sample slot is empty, including any the deleted sound had used.
  for (int slot = 0; slot < SampleCount(); ++slot) EXPECT_EQ(SampleGet(slot), nullptr);  // nothing was loaded
}

TEST_F(SoundFunctions, PlayStopAndLoop) {
  double beep = AddSound("beep", SOUND_KIND_NORMAL, MakeWav(0.2));
  double music = AddSound("music", SOUND_KIND_MUSIC, MakeWav(0.2));
  EXPECT_EQ(Call("sound_isplaying", {beep}).val, 0);
  Call("sound_play", {beep});
  Call("sound_loop", {music});
  EXPECT_EQ(Call("sound_isplaying", {beep}).val, 1);
  // Both tones last 0.2 s, so 0.4 s of mix lets the plain one end while the looping one wraps.
  Render(0.4);
  // The plain sound ended after its length; the looping one goes on.
  EXPECT_EQ(Call("sound_isplaying", {beep}).val, 0);
  EXPECT_EQ(Call("sound_isplaying", {music}).val, 1);
  Call("sound_stop", {music});
  EXPECT_EQ(Call("sound_isplaying", {music}).val, 0);
  Call("sound_loop", {beep});
  Call("sound_loop", {music});
  // sound_stop_all stops both looping sounds.
  Call("sound_stop_all", {});
  EXPECT_EQ(Call("sound_isplaying", {beep}).val + Call("sound_isplaying", {music}).val, 0);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SoundFunctions, SoundNotPreloadedIsLoadedOnFirstUse) {
  double lazy = AddSound("lazy", SOUND_KIND_NORMAL, MakeWav(0.2), false);
  // Without preload, adding the sound does not load a sample.
  EXPECT_EQ(SoundGet(int(lazy))->s_soundid, -1);
  Call("sound_play", {lazy});
  EXPECT_GE(SoundGet(int(lazy))->s_soundid, 0);
  EXPECT_EQ(Call("sound_isplaying", {lazy}).val, 1);
}

// Volume, pan and fade set the playing sample's path; the sound's stored s_volume stays at 1.0.
TEST_F(SoundFunctions, VolumePanAndFadeReachTheSlotButNotTheResource) {
  double s = AddSound("s", SOUND_KIND_NORMAL, MakeWav(0.2));
  Call("sound_loop", {s});  // fades follow the sound while it plays
  Call("sound_volume", {s, 0.5});
  // A volume of 0.5 targets -4800 at once, with fade length 0.
  EXPECT_EQ(PathOf(s).volumeTo, -4800);
  EXPECT_EQ(PathOf(s).fadeLength, 0);
  Call("sound_pan", {s, -0.25});
  // A pan of -0.25 becomes -2500, that is pan × 10000.
  EXPECT_EQ(PathOf(s).pan, -2500);
  Call("sound_fade", {s, 0.0, 1000.4});
  EXPECT_EQ(PathOf(s).volumeTo, -9600);
  // The fade targets -9600, and 1000.4 ms becomes exactly 1.0 s.
  EXPECT_DOUBLE_EQ(PathOf(s).fadeLength, 1.0);
  Render(0.5);
  // Half of the one-second fade from -4800 to -9600 lands near the midpoint, -7200.
  EXPECT_NEAR(PathOf(s).volume, -7200, 60);
  // The stored settings come back when the sound is loaded again.
  EXPECT_EQ(SoundGet(int(s))->s_volume, 1.0);
  Call("sound_discard", {s});
  Call("sound_restore", {s});
  // After a discard and restore, the path is built again from the stored settings, which the calls
  // above left at full volume and centre pan.
  EXPECT_EQ(PathOf(s).volumeTo, 0);
  EXPECT_EQ(PathOf(s).pan, 0);
}

TEST_F(SoundFunctions, GlobalVolumeAndTempoAreClamped) {
  // The expected values follow -10000 + 11000 × volume, with 2 clamped to the value for 1: 0.5
  // gives -4500.
  const std::pair<double, int> volumes[] = {{1, 1000}, {0, -10000}, {2, 1000}, {0.5, -4500}};
  for (auto [volume, expected] : volumes) {
    Call("sound_global_volume", {volume});
    EXPECT_EQ(SoundGlobalVolumeValue(), expected) << volume;
  }
  // The tempo is clamped to the range 0.01 to 100.
  const std::pair<double, double> tempos[] = {{0, 0.01}, {500, 100}, {1.5, 1.5}};
  for (auto [factor, expected] : tempos) {
    Call("sound_background_tempo", {factor});
    EXPECT_DOUBLE_EQ(SoundBackgroundTempo(), expected) << factor;
  }
  // Setting the search directory reports nothing.
  Call("sound_set_search_directory", {S("sounds")});
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SoundFunctions, EffectParametersReachTheChain) {
  double s = AddSound("fx", SOUND_KIND_NORMAL, MakeWav(0.2));
  // All seven effect bits, 127.
  Call("sound_effect_set", {s, 1 + 2 + 4 + 8 + 16 + 32 + 64});
  const CSoundEffects& fx = *PathOf(s).effects;
  // The chain order is not bit order: 64 comes before 16 and 32.
  EXPECT_EQ(fx.Chain(), (std::vector<int>{1, 2, 4, 8, 64, 16, 32}));
  Call("sound_effect_chorus", {s, 50, 10, 25, 1.1, 0.5, 16, 2.5});
  // Chorus keeps the 7 values after the sound index.
  EXPECT_EQ(fx.Params(SOUND_FX_CHORUS), (std::vector<double>{50, 10, 25, 1.1, 0, 16, 2}));  // halves to even
  Call("sound_effect_flanger", {s, 40, 80, -50, 0.25, 1, 2, 3});
  EXPECT_EQ(fx.Params(SOUND_FX_FLANGER), (std::vector<double>{40, 80, -50, 0.25, 1, 2, 3}));
  Call("sound_effect_compressor", {s, 3, 10, 200, -20, 3, 4});
  EXPECT_EQ(fx.Params(SOUND_FX_COMPRESSOR), (std::vector<double>{3, 10, 200, -20, 3, 4}));
  Call("sound_effect_echo", {s, 50, 50, 500, 250, 1});
  EXPECT_EQ(fx.Params(SOUND_FX_ECHO), (std::vector<double>{50, 50, 500, 250, 1}));
  Call("sound_effect_gargle", {s, 20.5, 1});
  // 20.5 rounds to 20, half to even.
  EXPECT_EQ(fx.Params(SOUND_FX_GARGLE), (std::vector<double>{20, 1}));
  Call("sound_effect_equalizer", {s, 1000, 12, -6});
  EXPECT_EQ(fx.Params(SOUND_FX_EQUALIZER), (std::vector<double>{1000, 12, -6}));
  Call("sound_effect_reverb", {s, 0, -10, 1000, 0.5});
  EXPECT_EQ(fx.Params(SOUND_FX_REVERB), (std::vector<double>{0, -10, 1000, 0.5}));
  // Bits 0 remove the chain, and parameters for an absent effect are ignored.
  Call("sound_effect_set", {s, 0});
  // fx is read again after the chain is cleared, so these checks use the same effects object as
  // before.
  Call("sound_effect_echo", {s, 10, 10, 100, 100, 0});
  EXPECT_TRUE(fx.Chain().empty());
  EXPECT_TRUE(fx.Params(SOUND_FX_ECHO).empty());
  // The sound's stored effect bits follow the last sound_effect_set, 0.
  EXPECT_EQ(SoundGet(int(s))->s_effects, 0);
}

TEST_F(SoundFunctions, ThreeDSettingsReachOnlyThreeDSounds) {
  double world = AddSound("world", SOUND_KIND_3D, MakeWav(0.2));
  double flat = AddSound("flat", SOUND_KIND_NORMAL, MakeWav(0.2));
  // Both sounds get the same four 3D calls; only the 3D sound's path must change.
  for (double s : {world, flat}) {
    Call("sound_3d_set_sound_position", {s, 1, 2, 3});
    Call("sound_3d_set_sound_velocity", {s, -4, 5, -6});
    Call("sound_3d_set_sound_distance", {s, -2, 50});
    Call("sound_3d_set_sound_cone", {s, 0, 1, 0, 90, 180, 0.5});
  }
  const RSoundPath& p = PathOf(world);
  EXPECT_EQ(std::vector<float>(p.position, p.position + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(std::vector<float>(p.velocity, p.velocity + 3), (std::vector<float>{-4, 5, -6}));
  EXPECT_EQ(p.minDistance, 0);  // a negative minimum becomes 0
  EXPECT_EQ(p.maxDistance, 50);
  EXPECT_EQ(std::vector<float>(p.coneOrientation, p.coneOrientation + 3), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(p.coneInside, 90);
  EXPECT_EQ(p.coneOutside, 180);
  // An outside volume of 0.5 becomes -5000.
  EXPECT_EQ(p.coneOutsideVolume, -5000);
  const RSoundPath& q = PathOf(flat);
  // The flat sound's path keeps its zero defaults.
  EXPECT_EQ(q.position[0], 0);
  EXPECT_EQ(q.coneOutsideVolume, 0);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SoundFunctions, MultimediaSoundIgnoresVolumeAndPlaysAlone) {
  double a = AddSound("a", SOUND_KIND_MEDIA, MakeWav(0.5));
  double b = AddSound("b", SOUND_KIND_MEDIA, MakeWav(0.5));
  // Volume and pan on a multimedia sound report nothing, unlike on a missing sound.
  Call("sound_volume", {a, 0.2});
  Call("sound_pan", {a, 1});
  Call("sound_play", {a});
  EXPECT_EQ(Call("sound_isplaying", {a}).val, 1);
  Call("sound_play", {b});
  // Starting a second multimedia sound stops the first.
  EXPECT_EQ(Call("sound_isplaying", {a}).val, 0);
  Call("sound_stop", {a});  // another file owns the player
  // Stopping a, which no longer plays, leaves b playing.
  EXPECT_EQ(Call("sound_isplaying", {b}).val, 1);
  EXPECT_TRUE(TakeMessages().empty());
  // Multimedia sounds are played from files named by s_fname, which the test deletes.
  for (double s : {a, b}) std::remove(Utf16ToUtf8(SoundGet(int(s))->s_fname).c_str());
}

TEST_F(SoundFunctions, ResourceQueriesAndChanges) {
  double s = AddSound("laser", SOUND_KIND_3D, MakeWav(0.1), false);
  EXPECT_EQ(Call("sound_exists", {s}).val, 1);
  EXPECT_EQ(Text(Call("sound_name", {s})), "laser");
  // One past the last sound gives "<undefined>" as its name and -1 as its kind.
  EXPECT_EQ(Text(Call("sound_get_name", {s + 1})), "<undefined>");
  EXPECT_EQ(Call("sound_get_kind", {s}).val, SOUND_KIND_3D);
  EXPECT_EQ(Call("sound_get_preload", {s}).val, 0);
  EXPECT_EQ(Call("sound_get_kind", {s + 1}).val, -1);
  // Restore loads a sample for the not-preloaded sound, and discard frees it again.
  Call("sound_restore", {s});
  EXPECT_GE(SoundGet(int(s))->s_soundid, 0);
  Call("sound_discard", {s});
  EXPECT_EQ(SoundGet(int(s))->s_soundid, -1);

  EXPECT_EQ(Call("sound_add", {S("/no/such/file.wav"), 0, 1}).val, -1);
  // The failed add answers -1 and leaves the table at its one sound.
  EXPECT_EQ(SoundCount(), 1);
  std::string file = WriteTempFile("added.wav", MakeWav(0.1));
  double added = Call("sound_add", {S(file), 0, 1}).val;
  EXPECT_EQ(added, 1);
  // An added sound is named after its index.
  EXPECT_EQ(Text(Call("sound_get_name", {added})), "__newsound1");
  EXPECT_EQ(Call("sound_replace", {s, S(file), 1, 1}).val, 1);
  // A kind argument of 1 makes the replaced sound a music sound.
  EXPECT_EQ(Call("sound_get_kind", {s}).val, SOUND_KIND_MUSIC);
  EXPECT_TRUE(TakeMessages().empty());
  // Replacing index 5, which does not exist, answers 0 and reports.
  EXPECT_EQ(Call("sound_replace", {5, S(file), 0, 1}).val, 0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Trying to replace non-existing sound."});
  Call("sound_delete", {added});
  EXPECT_EQ(Call("sound_exists", {added}).val, 0);
  Call("sound_delete", {added});
  // The second delete of the same index reports, while the first reported nothing.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Trying to delete non-existing sound."});
  std::remove(file.c_str());
}

// Runs in a fresh process whose audio library opens no device.
void PlayOnNoDevice() {
  // ALSOFT_DRIVERS makes OpenAL Soft try only the named backend, so no device opens. Each failing
  // step exits with its own code: 2 not silent, 3 sound not playing, 4 open failed, 5 MCI not
  // playing.
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  SoundSetMessageHandler([](const std::u16string&) {});
  SoundInit(TAudioMode::Device);
  if (!AudioIsSilent()) std::exit(2);
  double s = AddSound("quiet", SOUND_KIND_NORMAL, MakeWav(0.2));
  Call("sound_play", {s});
  SoundUpdate();
  if (Call("sound_isplaying", {s}).val != 1) std::exit(3);
  std::string file = WriteTempFile("quiet.wav", MakeWav(0.2));
  if (Text(Call("MCI_command", {S("open \"" + file + "\" alias q")})).empty()) std::exit(4);
  Call("MCI_command", {S("play q")});
  if (Text(Call("MCI_command", {S("status q mode")})) != "playing") std::exit(5);
  std::remove(file.c_str());
  SoundFinish();
  std::exit(0);
}

TEST(SoundFunctionsNoDevice, SoundsAnswerAsIfTheyPlayed) {
  // The threadsafe style runs the test binary again for the child, so the environment change and
  // the device-mode start happen in a fresh process and do not reach other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayOnNoDevice(), testing::ExitedWithCode(0), "");
}

}  // namespace
