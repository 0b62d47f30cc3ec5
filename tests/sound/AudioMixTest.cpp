// The mix is made on first need and gains its effect sends only when the
// first effect unit is made: none of that may be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Platform_Audio.h"

namespace {

constexpr int kRate = 44100, kHalf = kRate / 5;

enum class TEcho { None, MadeFirst, MadeLate };

// A looping 440 Hz tone rendered for two fifths of a second on a fresh
// loopback mix, routed into an echo halfway through. The echo unit is made
// either before anything else or only at the moment it is routed into.
std::vector<float> ToneIntoEcho(TEcho when) {
  EXPECT_TRUE(AudioOpen(TAudioMode::Loopback, kRate));
  TAudioId echo = when == TEcho::MadeFirst ? AudioEffectCreate(TAudioEffect::Echo) : 0;
  std::vector<float> tone(kRate);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(2 * M_PI * 440 * double(i) / kRate));
  TAudioId buffer = AudioBufferCreate(tone.data(), tone.size(), kRate);
  TAudioId voice = AudioVoiceCreate(TAudioPlacement::Centre);
  AudioVoiceSetBuffer(voice, buffer, true);
  AudioVoicesPlay(&voice, 1);
  std::vector<float> mix(size_t(kHalf) * 4);
  AudioRender(mix.data(), kHalf);
  if (when == TEcho::MadeLate) echo = AudioEffectCreate(TAudioEffect::Echo);
  if (when != TEcho::None) {
    EXPECT_NE(echo, 0u);
    EXPECT_GE(AudioMaxSends(), 1);
    AudioVoiceSetSends(voice, &echo, 1);
  }
  AudioRender(mix.data() + kHalf * 2, kHalf);
  AudioClose();
  return mix;
}

TEST(AudioMix, FirstEffectUnitLeavesPlayingVoicesUnbroken) {
  std::vector<float> late = ToneIntoEcho(TEcho::MadeLate), early = ToneIntoEcho(TEcho::MadeFirst),
                     dry = ToneIntoEcho(TEcho::None);
  float peak = 0, apart = 0, echoed = 0;
  for (size_t i = 0; i < late.size(); ++i) {
    peak = std::max(peak, std::abs(late[i]));
    apart = std::max(apart, std::abs(late[i] - early[i]));
    echoed = std::max(echoed, std::abs(late[i] - dry[i]));
  }
  EXPECT_GT(peak, 0.2f);     // the tone is there
  EXPECT_GT(echoed, 0.05f);  // and so is its echo
  EXPECT_LT(apart, 1e-5f);
}

// On an output device (the null one in tests) adding the sends restarts the
// device's mixer: what was playing goes on, and the device has every send.
TEST(AudioMix, FirstEffectUnitOnADeviceKeepsVoicesPlaying) {
  ASSERT_TRUE(AudioOpen(TAudioMode::Device));
  std::vector<float> tone(kRate, 0.25f);
  TAudioId buffer = AudioBufferCreate(tone.data(), tone.size(), AudioRate());
  TAudioId voice = AudioVoiceCreate(TAudioPlacement::Left);
  AudioVoiceSetBuffer(voice, buffer, true);
  AudioVoicesPlay(&voice, 1);
  TAudioId echo = AudioEffectCreate(TAudioEffect::Echo);
  EXPECT_NE(echo, 0u);
  EXPECT_GE(AudioMaxSends(), 9);
  AudioVoiceSetSends(voice, &echo, 1);
  EXPECT_TRUE(AudioVoiceIsPlaying(voice));
  AudioClose();
}

}  // namespace
