// Splash screens and the game information: settings, geometry, missing
// files, and showing without a person.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DialogCall.h"
#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Help_Main.h"
#include "world/Step_Main.h"

namespace fs = std::filesystem;

namespace {

// Each test gets fresh splash settings, its own process-specific folder and an empty error list.
class Splash : public testing::Test {
 protected:
  void SetUp() override {
    SplashSettings() = RSplashSettings();
    dir_ = fs::path(testing::TempDir()) / ("splash_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    TakeErrors();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name, const std::string& content) {
    fs::path p = dir_ / name;
    // Written in binary so that the content reaches the file byte for byte.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  fs::path dir_;
};

// The first pair is the area and the second the picture. Scale -1 fills the area; scale 0 fits it
// keeping proportions, so 100 by 400 becomes 120 by 480 at x (640 - 120) / 2 = 260; other scales
// multiply and centre.
TEST_F(Splash, PictureRect) {
  struct {
    int pw, ph, w, h;
    double scale;
    int x, y, sw, sh;
  } cases[] = {
      {640, 480, 320, 240, -1, 0, 0, 640, 480},   {640, 480, 320, 240, 1, 160, 120, 320, 240},
      {640, 480, 100, 400, 0, 260, 0, 120, 480},  {640, 480, 320, 240, 0.5, 240, 180, 160, 120},
      {640, 480, 0, 0, -1, -96000, -96000, 0, 0},
  };
  for (auto& c : cases) {
    int x, y, w, h;
    SplashPictureRect(c.pw, c.ph, c.w, c.h, c.scale, x, y, w, h);
    EXPECT_EQ(w, c.sw);
    EXPECT_EQ(h, c.sh);
    // For an empty picture only the size is defined, so the position is left unchecked.
    if (c.w > 0) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST_F(Splash, Settings) {
  Call("splash_set_position", {Num(100), Num(50)});
  EXPECT_EQ(SplashSettings().s_left, 100);
  EXPECT_EQ(SplashSettings().s_top, 50);
  // -1 leaves the left edge as it was and changes only the top.
  Call("splash_set_position", {Num(-1), Num(60)});
  EXPECT_EQ(SplashSettings().s_left, 100);
  EXPECT_EQ(SplashSettings().s_top, 60);
  Call("splash_set_main", {Num(0.5)});  // rounded to 0 first, then compared
  EXPECT_FALSE(SplashSettings().s_main);
  Call("splash_set_main", {Num(0.6)});
  EXPECT_TRUE(SplashSettings().s_main);
  Call("splash_set_scale", {Num(1.25)});
  EXPECT_EQ(SplashSettings().s_scale, 1.25);
  Call("splash_set_caption", {Str("Intro")});
  EXPECT_EQ(Utf16ToUtf8(SplashSettings().s_caption), "Intro");
}

TEST_F(Splash, MissingFilesAndLongVideoNames) {
  Call("splash_show_image", {Str((dir_ / "none.png").string().c_str()), Num(10)});
  Call("show_text", {Str((dir_ / "none.txt").string().c_str()), Num(1), Num(255), Num(10)});
  // The name is padded so that the full path is exactly 130 characters; the file exists, so only
  // its length triggers the error.
  std::string longName = File(std::string(130 - (dir_.string().size() + 1), 'v'), "video");
  ASSERT_EQ(longName.size(), 130u);
  Call("splash_show_video", {Str(longName.c_str()), Num(0)});
  std::vector<std::string> errors = TakeErrors();
  // One error per failed call, in call order.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Image file not found."), std::string::npos);
  EXPECT_NE(errors[1].find("Text file not found."), std::string::npos);
  EXPECT_NE(errors[2].find("Video file not found (or name too long)."), std::string::npos);
  // show_text set its settings even though nothing was shown.
  EXPECT_TRUE(SplashSettings().s_fullscreen);
  EXPECT_FALSE(SplashSettings().s_main);
  EXPECT_EQ(SplashSettings().s_color, 255);
}

TEST_F(Splash, ShownWithoutAPersonReturnsAtOnce) {
  std::string text = File("t.rtf", "{\\rtf1 Hello\\par}");
  std::string bad = File("bad.png", "not a picture");
  // Without a person both calls return at once despite the long delays, and an unreadable picture,
  // unlike a missing file, reports nothing.
  Call("splash_show_text", {Str(text.c_str()), Num(100000)});
  Call("splash_show_image", {Str(bad.c_str()), Num(100000)});
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_FALSE(SplashShowing());
}

TEST_F(Splash, GameInformation) {
  RGameInfo info;
  info.i_left = -1;
  info.i_width = 600;
  int x, y, w, h;
  // Left -1 centres the width: (1024 - 600) / 2 = 212; the expected top implies a height of 400
  // when none is set.
  GameInfoPlace(info, 1024, 768, x, y, w, h);
  EXPECT_EQ(x, 212);
  EXPECT_EQ(y, (768 - 400) / 2);
  info.i_width = 100000;
  info.i_height = 5000;
  info.i_left = 30;
  // Sizes beyond the screen are cut to it, while the given left 30 is kept.
  GameInfoPlace(info, 1024, 768, x, y, w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_EQ(x, 30);

  std::string doc = File("info.rtf", "{\\rtf1 {\\b Help}\\par Press keys.}");
  // load_info returns 1 on success; a failed load keeps the previous document.
  EXPECT_EQ(Call("load_info", {Str(doc.c_str())}).val, 1);
  EXPECT_EQ(Utf16ToUtf8(GameInfoDocument().PlainText()), "Help\nPress keys.");
  EXPECT_EQ(Call("load_info", {Str((dir_ / "none.rtf").string().c_str())}).val, 0);
  EXPECT_EQ(Utf16ToUtf8(GameInfoDocument().PlainText()), "Help\nPress keys.");
  EXPECT_EQ(Call("load_info", {Str(dir_.string().c_str())}).val, 0);  // a folder is no document

  // Without a person nothing is shown; installing help sets the hook the step code calls.
  Call("show_info");
  EXPECT_FALSE(GameInfoShown());
  HelpInstall();
  ASSERT_NE(StepHooks().h_show_info, nullptr);  // F1
}

}  // namespace
