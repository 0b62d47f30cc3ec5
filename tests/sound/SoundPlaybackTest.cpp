/*
 * Plays sine tones and MIDI through the mixer on the loopback device and measures the rendered
 * mix. It covers length and stopping, overlap, centibel volume and pan, fades, music replacement,
 * looping and streaming, slot reuse, the single media player and 3D placement. SetUp installs a
 * handler that collects layer messages in UTF-8 before initialising, and TearDown removes it after
 * SoundFinish. Expected levels are multiples of kToneRms scaled by powers of ten for centibel
 * gains, so -4800 is 10^-2.4.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "SoundFixtures.h"
#include "data/Data_Text.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Voice.h"

namespace {

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// The RMS of a sine is its amplitude over √2, about 0.354.
constexpr double kToneRms = 0.5 / M_SQRT2;  // a 0.5 sine, as the fixtures make it

class SoundPlayback : public testing::Test {
 protected:
  void SetUp() override {
    SoundSetMessageHandler([this](const std::u16string& m) { messages.push_back(Utf16ToUtf8(m)); });
    ASSERT_TRUE(SoundInit(TAudioMode::Loopback));
  }
  void TearDown() override {
    SoundFinish();
    SoundSetMessageHandler(nullptr);
  }
  int Load(const TBytes& bytes, int kind) { return SampleLoadFromMemory(bytes.data(), bytes.size(), kind); }
  int Tone(double seconds, int kind = SOUND_KIND_NORMAL, double amplitude = 0.5) {
    return Load(MakeTone(kWav, seconds, amplitude), kind);
  }
  std::vector<std::string> messages;
};

TEST_F(SoundPlayback, PlaysToItsLengthThenStops) {
  int slot = Tone(0.3);
  ASSERT_GE(slot, 0);
  EXPECT_FALSE(SampleIsPlaying(slot));
  SamplePlay(slot, false);
  EXPECT_TRUE(SampleIsPlaying(slot));
  RMix mix = RenderMix(0.5);
  // Centred: both sides at full gain.
  EXPECT_NEAR(mix.Rms(0, 0.0, 0.3), kToneRms, 0.01);
  EXPECT_NEAR(mix.Rms(1, 0.0, 0.3), kToneRms, 0.01);
  // Past the tone's end at 0.3 s the mix is silent, and the playing state is checked after one
  // more update outside the render.
  EXPECT_LT(mix.Rms(0, 0.31, 0.5), 1e-4);
  SoundUpdate();
  EXPECT_FALSE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, StopSilencesEveryInstance) {
  int slot = Tone(1.0);
  for (int i = 0; i < 3; ++i) SamplePlay(slot, false);
  RenderMix(0.05);
  // Stop ends all three instances at once; the window below skips the first 10 ms chunk.
  SampleStop(slot);
  EXPECT_FALSE(SampleIsPlaying(slot));
  EXPECT_LT(RenderMix(0.2).Rms(0, 0.01, 0.2), 1e-4);
}

TEST_F(SoundPlayback, OverlappingInstancesAdd) {
  int slot = Tone(0.5);
  SamplePlay(slot, false);
  SamplePlay(slot, false);
  // Two instances started together: twice the amplitude, four times the energy.
  EXPECT_NEAR(RenderMix(0.3).Rms(0, 0.0, 0.3), 2 * kToneRms, 0.02);
}

TEST_F(SoundPlayback, PanAndVolumeFollowTheCentibelScale) {
  struct RCase {
    double volume, pan;
    double left, right;  // expected gains
  };
  // Volume 1 is 0 cB, while 0.5 and 0.75 map to -4800 and -2400 (10^-2.4 and 10^-1.2). Pan -0.25
  // and 0.5 each lower the opposite side by 2500 cB, on top of the volume in the last case, and ±1
  // silences the opposite side.
  const RCase cases[] = {
      {1, -1, 1, 0},                        // hard left
      {1, 1, 0, 1},                         // hard right
      {1, -0.25, 1, std::pow(10, -1.25)},   // -2500: right down 25 dB
      {0.5, 0, std::pow(10, -2.4), std::pow(10, -2.4)},  // -4800
      {0.75, 0.5, std::pow(10, -1.2 - 2.5), std::pow(10, -1.2)},
  };
  int slot = Tone(2.0);
  for (const RCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    SampleSetVolume(slot, 0, c.volume);
    SampleSetPan(slot, c.pan);
    SamplePlay(slot, false);
    RMix mix = RenderMix(0.1);
    // The tolerance is 5% of the expected level plus 1e-4, so a side expected at zero must be
    // almost silent.
    EXPECT_NEAR(mix.Rms(0, 0, 0.1), kToneRms * c.left, kToneRms * c.left * 0.05 + 1e-4);
    EXPECT_NEAR(mix.Rms(1, 0, 0.1), kToneRms * c.right, kToneRms * c.right * 0.05 + 1e-4);
    // Stopped so that the next case's instance does not add to this one.
    SampleStop(slot);
  }
}

TEST_F(SoundPlayback, OutOfRangeVolumeAndPanAreRefused) {
  int slot = Tone(1.0);
  SampleSetVolume(slot, 0, 0.5);
  SampleSetVolume(slot, 0, 2.0);   // above full: refused, not a boost
  SampleSetVolume(slot, 0, -1.0);  // below silent: refused
  SampleSetPan(slot, 0.0);
  SampleSetPan(slot, 3.0);
  SamplePlay(slot, false);
  RMix mix = RenderMix(0.1);
  // Only the first volume and pan take effect: 0.5 gives -4800 on both sides, centred.
  EXPECT_NEAR(mix.Rms(0, 0, 0.1), kToneRms * std::pow(10, -2.4), 1e-4);
  EXPECT_NEAR(mix.Rms(1, 0, 0.1), kToneRms * std::pow(10, -2.4), 1e-4);
}

TEST_F(SoundPlayback, FadeMovesTheVolumeOverItsTime) {
  int slot = Tone(2.0);
  SamplePlay(slot, false);
  // The midpoint is tested at 0.25 s, half of the 500. A midpoint of -4800 on a straight centibel
  // path from 0 puts the end at -9600 at 0.5 s, and the sample keeps playing, silent.
  SampleSetVolume(slot, 500, 0.0);
  RMix mix = RenderMix(0.8);
  double start = mix.Rms(0, 0.0, 0.02), middle = mix.Rms(0, 0.24, 0.26), end = mix.Rms(0, 0.6, 0.8);
  EXPECT_NEAR(start, kToneRms, 0.05);
  // Halfway the path is at -4800 (linear in centibels).
  EXPECT_NEAR(middle, kToneRms * std::pow(10, -2.4), 0.003);
  EXPECT_LT(end, kToneRms * 1e-4);
  EXPECT_TRUE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, MusicReplacesMusicButNotSounds) {
  int first = Tone(2.0, SOUND_KIND_MUSIC, 0.2);
  int second = Tone(2.0, SOUND_KIND_MUSIC, 0.4);
  int effect = Tone(2.0, SOUND_KIND_NORMAL, 0.1);
  SamplePlay(first, true);
  SamplePlay(effect, false);
  RenderMix(0.05);
  // Starting the second music stops the first, even though the first was looping; the normal sound
  // plays on.
  SamplePlay(second, false);
  EXPECT_FALSE(SampleIsPlaying(first));
  EXPECT_TRUE(SampleIsPlaying(second));
  EXPECT_TRUE(SampleIsPlaying(effect));
  // Same frequency and phase: the sum of the second music and the sound.
  RMix mix = RenderMix(0.2);
  double together = mix.Rms(0, 0.05, 0.2);
  // The bounds run from the 0.4−0.1 cancelling case with a 30% margin up to the in-phase sum
  // 0.4+0.1 with 5%.
  EXPECT_GT(together, 0.3 / M_SQRT2 * 0.7);
  EXPECT_LT(together, 0.5 / M_SQRT2 * 1.05);
}

TEST_F(SoundPlayback, LoopingKeepsPlaying) {
  int slot = Tone(0.1);
  SamplePlay(slot, true);
  RMix mix = RenderMix(0.5);
  // The 0.1 s tone has looped several times by 0.35 s and stays at full level.
  EXPECT_NEAR(mix.Rms(0, 0.35, 0.5), kToneRms, 0.02);
  EXPECT_TRUE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, LongSoundsStream) {
  // 25 seconds is past the decode-once limit; small at 8 kHz.
  TBytes bytes = MakeTone(kWav, 25, 0.5, 440, 8000);
  int slot = Load(bytes, SOUND_KIND_MUSIC);
  ASSERT_GE(slot, 0);
  // No decoded clip means the sample streams; 25 s at 8 kHz is 200000 frames.
  EXPECT_EQ(SampleGet(slot)->segment->clip, nullptr);
  SamplePlay(slot, false);
  RMix mix = RenderMix(1.5);
  EXPECT_NEAR(mix.Rms(0, 0.1, 1.5), kToneRms, 0.02);
  EXPECT_TRUE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, MidiPlaysAsMusic) {
  int slot = Load(MakeMidi(), SOUND_KIND_MUSIC);
  ASSERT_GE(slot, 0);
  SamplePlay(slot, false);
  RMix mix = RenderMix(4.0);
  // MakeMidi's default 96 ticks is one beat, 0.5 s at 120 bpm, so the note sounds in the first
  // half second and is long silent by 3.5 s.
  EXPECT_GT(mix.Rms(0, 0.0, 0.5), 0.02);
  EXPECT_LT(mix.Rms(0, 3.5, 4.0), 1e-4);
  SoundUpdate();
  EXPECT_FALSE(SampleIsPlaying(slot));
}

// Looping streams start over at their end: the note sounds again.
TEST_F(SoundPlayback, LoopingMidiStartsOver) {
  int slot = Load(MakeMidi(), SOUND_KIND_MUSIC);
  SamplePlay(slot, true);
  RMix mix = RenderMix(6.0);
  double first = mix.Rms(0, 0.0, 0.3);
  double best = 0;
  // 0.3 s windows every 0.1 s from 1.0 s look for the note's return, which must reach 80% of the
  // first onset.
  for (double t = 1.0; t < 5.7; t += 0.1) best = std::max(best, mix.Rms(0, t, t + 0.3));
  EXPECT_GT(best, first * 0.8);
  EXPECT_TRUE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, GlobalVolumeAndTempoAreClamped) {
  const struct {
    double volume;
    int centibels;
  } volumes[] = {{1, 1000}, {0, -10000}, {2, 1000}, {-5, -10000}, {0.5, -4500}};
  for (const auto& c : volumes) {
    SoundSetGlobalVolume(c.volume);
    // 1 maps to 1000 cB and 0 to -10000, out-of-range values clamp to those ends, and 0.5 gives
    // -4500.
    EXPECT_EQ(SoundGlobalVolumeValue(), c.centibels) << c.volume;
  }
  // Tempo clamps to 0.01 at the bottom and 100 at the top; 1.5 passes unchanged.
  const double tempos[][2] = {{0, 0.01}, {500, 100}, {1.5, 1.5}};
  for (const auto& t : tempos) {
    SoundSetBackgroundTempo(t[0]);
    EXPECT_DOUBLE_EQ(SoundBackgroundTempo(), t[1]);
  }
  // Full global volume is unity; 0.5 is 55 dB below it.
  int slot = Tone(1.0);
  SoundSetGlobalVolume(1);
  SamplePlay(slot, false);
  EXPECT_NEAR(RenderMix(0.1).Rms(0, 0, 0.1), kToneRms, 0.01);
  SoundSetGlobalVolume(0.5);
  // -4500 against 1000 is 5500 cB down, 10^-2.75 of full level; this window skips the first 10 ms.
  EXPECT_NEAR(RenderMix(0.1).Rms(0, 0.01, 0.1), kToneRms * std::pow(10, -2.75), 1e-4);
}

TEST_F(SoundPlayback, SlotsAreReusedAndBadIndicesIgnored) {
  int a = Tone(0.1), b = Tone(0.1);
  // Fresh slots come in order, and a freed slot is handed out again before new ones.
  EXPECT_EQ(b, a + 1);
  SampleFree(a);
  EXPECT_EQ(Tone(0.1), a);
  TBytes junk(100, 0x33);
  EXPECT_EQ(Load(junk, SOUND_KIND_NORMAL), -1);
  // The refused load took a slot and gave it back; the table keeps it.
  EXPECT_EQ(SampleCount(), 3);
  // So the next load lands in slot 2 rather than 3.
  EXPECT_EQ(Tone(0.1), 2);
  // -1 is below the table, 3 is one past its end after the load above, and 99 is far past it;
  // calls on them do nothing.
  for (int bad : {-1, 3, 99}) {
    SamplePlay(bad, false);
    SampleSetVolume(bad, 0, 1);
    SampleSetEffects(bad, 1);
    EXPECT_FALSE(SampleIsPlaying(bad));
  }
  SampleFreeAll();
  EXPECT_EQ(SampleCount(), 0);
}

// Kind 3: one file at a time through the media player.
TEST_F(SoundPlayback, MediaPlayerPlaysOneFileAtATime) {
  std::u16string first = Utf8ToUtf16(WriteTemp("media_a.ogg", MakeTone(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1.0)));
  // 480 ticks is five beats, 2.5 s, long enough to still sound in the renders below.
  std::u16string second = Utf8ToUtf16(WriteTemp("media_b.mid", MakeMidi(480)));
  EXPECT_EQ(SampleLoadFromFile(u"/nonexistent/file.ogg", SOUND_KIND_MEDIA), -1);
  int a = SampleLoadFromFile(first, SOUND_KIND_MEDIA);
  int b = SampleLoadFromFile(second, SOUND_KIND_MEDIA);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(SampleGet(a)->kind, SOUND_KIND_MEDIA);
  SamplePlay(a, false);
  EXPECT_TRUE(SampleIsPlaying(a));
  EXPECT_GT(RenderMix(0.2).Rms(0, 0.05, 0.2), 0.2);
  // The player holds one file, so starting b ends a.
  SamplePlay(b, false);
  EXPECT_FALSE(SampleIsPlaying(a));
  EXPECT_TRUE(SampleIsPlaying(b));
  SampleStop(a);  // b owns the player: stays
  EXPECT_TRUE(SampleIsPlaying(b));
  EXPECT_GT(RenderMix(0.3).Rms(0, 0.0, 0.3), 0.02);
  // Volume does not reach the media player.
  SampleSetVolume(b, 0, 0.0);
  EXPECT_GT(RenderMix(0.1).Rms(0, 0.0, 0.1), 0.01);
  SampleStop(b);
  EXPECT_FALSE(SampleIsPlaying(b));
}

TEST_F(SoundPlayback, MediaPlayerLoops) {
  std::u16string file = Utf8ToUtf16(WriteTemp("media_loop.wav", MakeTone(kWav, 0.2)));
  int slot = SampleLoadFromFile(file, SOUND_KIND_MEDIA);
  SamplePlay(slot, true);
  RMix mix = RenderMix(1.0);
  EXPECT_NEAR(mix.Rms(0, 0.7, 1.0), kToneRms, 0.02);
  EXPECT_TRUE(SampleIsPlaying(slot));
}

TEST_F(SoundPlayback, LongMediaNameIsRefusedWithMessage) {
  // The directory name alone is over 120 characters, and the file is 100 zero bytes.
  std::string dir = testing::TempDir() + std::to_string(getpid()) + std::string(120, 'd');
  std::filesystem::create_directories(dir);
  std::string path = dir + "/long.wav";
  std::ofstream(path, std::ios::binary) << std::string(100, '\0');
  int slot = SampleLoadFromFile(Utf8ToUtf16(path), SOUND_KIND_MEDIA);
  // Loading succeeds; the refusal and the single message come only at play.
  ASSERT_GE(slot, 0);
  SamplePlay(slot, false);
  EXPECT_FALSE(SampleIsPlaying(slot));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Music file name too long for player.");
}

TEST_F(SoundPlayback, ThreeDPositionAttenuatesAndPlaces) {
  int slot = Tone(2.0, SOUND_KIND_3D);
  ASSERT_GE(slot, 0);
  SampleSetPan(slot, 1.0);  // no pan on a 3D sound
  // One unit to the left, at the minimum distance: the left side must be over four times the
  // right.
  Sample3DSetPosition(slot, -1, 0, 0);
  SamplePlay(slot, false);
  RMix near = RenderMix(0.1);
  EXPECT_GT(near.Rms(0, 0.02, 0.1), 4 * near.Rms(1, 0.02, 0.1));
  // Ten times the distance gives a tenth of the level; the far window skips the first 50 ms of its
  // render.
  Sample3DSetPosition(slot, -10, 0, 0);
  RMix far = RenderMix(0.1);
  // Inverse distance from the minimum distance of 1.
  EXPECT_NEAR(far.Rms(0, 0.05, 0.1) / near.Rms(0, 0.02, 0.1), 0.1, 0.02);
  // Normal sounds ignore 3D settings.
  int flat = Tone(1.0);
  Sample3DSetPosition(flat, -10, 0, 0);
  SampleStop(slot);
  SamplePlay(flat, false);
  // A normal sound set far left still plays centred, at full level on the right.
  EXPECT_NEAR(RenderMix(0.1).Rms(1, 0, 0.1), kToneRms, 0.01);
}

}  // namespace
