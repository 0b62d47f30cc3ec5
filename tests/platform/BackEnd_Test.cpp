// Back ends are chosen by name from one table each; an unknown name changes
// nothing, and the chosen one is what actually opens.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/Platform_Audio.h"
#include "platform/Platform_Drivers.h"
#include "platform/Platform_Window.h"

TEST(BackEnds, AudioByName) {
  EXPECT_EQ(AudioDriverNames(), "default, null, silent");
  EXPECT_FALSE(PlatformSelectAudio("nosuch"));
  ASSERT_TRUE(PlatformSelectAudio("silent"));
  ASSERT_TRUE(AudioOpen(TAudioMode::Device));
  EXPECT_TRUE(AudioIsSilent());
  ASSERT_TRUE(PlatformSelectAudio("null"));
  ASSERT_TRUE(AudioOpen(TAudioMode::Device));
  EXPECT_FALSE(AudioIsSilent());
  EXPECT_STREQ(PlatformAudioDriver().d_name, "null");
  AudioClose();
}

TEST(BackEnds, VideoByName) {
  EXPECT_EQ(VideoDriverNames(), "desktop, offscreen, dummy");
  EXPECT_FALSE(PlatformSelectVideo(""));
  ASSERT_TRUE(PlatformSelectVideo("dummy"));
  ASSERT_TRUE(PlatformVideoInit());
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  PlatformVideoQuit();
}
