#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundFixtures.h"
#include "platform/Platform_Audio.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Voice.h"

namespace {

// Runs in a fresh process, where the audio library first sees a backend
// list that opens no device.
void PlayWithoutDevice() {
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  int messages = 0;
  SoundSetMessageHandler([&](const std::u16string&) { ++messages; });
  if (SoundInit(TAudioMode::Device) || !AudioIsSilent() || messages != 1) std::exit(2);
  TBytes bytes = MakeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2);
  int slot = SampleLoadFromMemory(bytes.data(), bytes.size(), SOUND_KIND_NORMAL);
  // Sounds keep their kinds and play for their length, unheard.
  if (slot < 0 || SampleGet(slot)->kind != SOUND_KIND_NORMAL) std::exit(3);
  SamplePlay(slot, false);
  SoundUpdate();
  if (!SampleIsPlaying(slot)) std::exit(4);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SoundUpdate();
  }
  if (SampleIsPlaying(slot)) std::exit(5);
  SoundFinish();
  std::exit(0);
}

TEST(SoundNoDevice, PlaysSilentlyAfterOneMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayWithoutDevice(), testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The game thread stops updating the layer for a second (a long sleep, a
// dialog, a room loading): streamed music must go on without a gap.
TEST(SoundStreams, KeepPlayingWhileTheGameThreadIsBusy) {
  SoundInit(TAudioMode::Device);  // the null output in tests, or the silent mix
  ASSERT_TRUE(AudioIsOpen());
  TBytes bytes = MakeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 25, 0.5, 440, 44100);  // queues hold 0.4 s
  int slot = SampleLoadFromMemory(bytes.data(), bytes.size(), SOUND_KIND_MUSIC);
  ASSERT_GE(slot, 0);
  ASSERT_EQ(SampleGet(slot)->segment->clip, nullptr);  // long enough to stream
  SamplePlay(slot, true);
  ASSERT_EQ(SampleGet(slot)->voices.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  AudioIdle();  // the silent mix catches up with the clock here
  for (TAudioId voice : SampleGet(slot)->voices[0]->DeviceVoices()) EXPECT_TRUE(AudioVoiceIsPlaying(voice));
  SoundFinish();
}

}  // namespace
