#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundFixtures.h"
#include "platform/Platform_Audio.h"
#include "sound/Sound_Mixer.h"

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
