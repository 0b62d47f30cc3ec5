/*
 * Checks the per-sample effects: the order CSoundEffects builds its chain in, which parameter sets
 * it refuses, and, measured on the loopback mix, that echo, equalizer and gargle change the
 * rendered signal. Each test opens a fresh loopback layer in SetUp, closes it with SoundFinish,
 * and loads its own 16-bit WAV sine through the Tone helper.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "SoundFixtures.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Effects.h"

namespace {

class SoundEffects : public testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before its body runs if the loopback device cannot be
  // opened.
  void SetUp() override { ASSERT_TRUE(SoundInit(TAudioMode::Loopback)); }
  void TearDown() override { SoundFinish(); }
  int Tone(double seconds) {
    TBytes bytes = MakeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds);
    return SampleLoadFromMemory(bytes.data(), bytes.size(), SOUND_KIND_NORMAL);
  }
};

TEST_F(SoundEffects, ChainFollowsTheFixedOrder) {
  const struct {
    int bits;
    std::vector<int> chain;
  } cases[] = {
      {0, {}},
      {SOUND_FX_CHORUS + SOUND_FX_EQUALIZER + SOUND_FX_COMPRESSOR,
       {SOUND_FX_CHORUS, SOUND_FX_EQUALIZER, SOUND_FX_COMPRESSOR}},
      {SOUND_FX_REVERB + SOUND_FX_EQUALIZER, {SOUND_FX_EQUALIZER, SOUND_FX_REVERB}},
      {511,
       {SOUND_FX_CHORUS, SOUND_FX_ECHO, SOUND_FX_FLANGER, SOUND_FX_GARGLE, SOUND_FX_EQUALIZER, SOUND_FX_REVERB,
        SOUND_FX_COMPRESSOR, SOUND_FX_DISTORTION, SOUND_FX_ENVIRONMENT}},
  };
  // The last case expects nine effects at once, so the device must offer at least that many sends.
  ASSERT_GE(AudioMaxSends(), 9);
  CSoundEffects effects;
  for (const auto& c : cases) {
    // Each case expects the chain of its own bits alone, so Set replaces the bits set before it,
    // and 0 gives an empty chain. Order follows the fixed list, not the sum: reverb plus equalizer
    // comes out equalizer first.
    effects.Set(c.bits);
    EXPECT_EQ(effects.Chain(), c.chain) << c.bits;
  }
}

TEST_F(SoundEffects, ParametersOutOfRangeOrMissingEffectAreRefused) {
  CSoundEffects effects;
  effects.Set(SOUND_FX_ECHO + SOUND_FX_GARGLE);
  // Setters answer false for a value out of range or for an effect that is not in the chain, and
  // only echo and gargle are set here.
  EXPECT_TRUE(effects.SetEcho({50, 50, 100, 300, 1}));
  EXPECT_FALSE(effects.SetEcho({50, 150, 100, 300, 1}));   // feedback above 100
  EXPECT_FALSE(effects.SetEcho({50, 50, 0, 300, 1}));      // delay below 1 ms
  EXPECT_TRUE(effects.SetGargle({20, 1}));
  EXPECT_FALSE(effects.SetGargle({0, 1}));
  EXPECT_FALSE(effects.SetChorus({50, 10, 25, 1.1, 1, 16, 3}));  // not in the chain
  // Reverb is not among the set bits either, so it is refused like chorus.
  EXPECT_FALSE(effects.SetReverb({0, 0, 1000, 0.001}));
}

// An echo is heard after the sound itself has ended.
TEST_F(SoundEffects, EchoRingsOnAfterTheSound) {
  int slot = Tone(0.05);
  SampleSetEffects(slot, SOUND_FX_ECHO);
  // By the refusal test, the third value is the delay: 100 ms puts the echo of the 50 ms tone at
  // 0.10–0.15 s. That covers the window checked below, which starts after the tone itself ends at
  // 0.05 s.
  SampleSetEcho(slot, 50, 30, 100, 100, 0);
  SamplePlay(slot, false);
  RMix mix = RenderMix(0.4);
  EXPECT_GT(mix.Rms(0, 0.11, 0.15), 0.01);
  // Without effects the same span is silent.
  SampleSetEffects(slot, 0);
  SamplePlay(slot, false);
  EXPECT_LT(RenderMix(0.4).Rms(0, 0.11, 0.15), 1e-4);
}

TEST_F(SoundEffects, EqualizerCutsItsBand) {
  int slot = Tone(2.0);
  SampleSetEffects(slot, SOUND_FX_EQUALIZER);
  SampleSetEqualizer(slot, 440, 12, 0);
  SamplePlay(slot, false);
  double flat = RenderMix(0.3).Rms(0, 0.1, 0.3);
  // Cuts 15 dB at 440 Hz, the tone's own frequency, while the 2 s tone keeps playing. The expected
  // ratio is 10^(-15/20), about 0.178, and each window skips the first 0.1 s of its render.
  SampleSetEqualizer(slot, 440, 12, -15);
  double cut = RenderMix(0.3).Rms(0, 0.1, 0.3);
  EXPECT_GT(flat, 0.05);
  EXPECT_NEAR(cut / flat, std::pow(10, -15.0 / 20), 0.05);
}

// Gargle swings the volume at its rate: the loudness of short windows varies.
TEST_F(SoundEffects, GargleModulatesTheVolume) {
  int slot = Tone(2.0);
  SampleSetEffects(slot, SOUND_FX_GARGLE);
  SampleSetGargle(slot, 5, 1);  // 5 Hz square
  SamplePlay(slot, false);
  RMix mix = RenderMix(0.6);
  double low = 1, high = 0;
  // A 5 Hz square has 100 ms halves, so 20 ms windows from 0.1 to 0.5 s land in both low and high
  // phases. low and high start at opposite extremes so that the first window sets both.
  for (double t = 0.1; t < 0.5; t += 0.02) {
    low = std::min(low, mix.Rms(0, t, t + 0.02));
    high = std::max(high, mix.Rms(0, t, t + 0.02));
  }
  EXPECT_LT(low, high * 0.5);
}

}  // namespace
