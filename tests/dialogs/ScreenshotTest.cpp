// What a player sees: the styled message box, the highscore table and the
// game information, drawn over the game image and compared with references.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "../common/Reference_Image.h"
#include "DialogCall.h"
#include "data/Data_Text.h"
#include "datafiles/Registry_Store.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Help_Main.h"
#include "dialogs/Support_Message.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Window.h"

namespace {

// The suite uses SDL's offscreen driver, so it runs without a display; setenv with overwrite 0
// keeps any value the caller set, and the 400 by 440 device is created once and shared.
class Screenshot : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(400, 440, false));
    }
  }
  // The window, draw size, viewport and projection all get the same 400 by 440, so one drawn unit
  // is one read-back pixel.
  void SetUp() override {
    DialogAnswersReset();
    MessageFormReset();
    GameWindow().SetClientSize(400, 440);
    Device().SetDrawSize(400, 440);
    Device().SetViewport(0, 0, 400, 440);
    Device().SetProjection(0, 0, 400, 440, 0);
    // A game image behind the dialog: a blue field.
    Device().Clear(0xFF203060);
    // After each dialog frame the window is read into frame_, so Check sees the last frame drawn
    // before the dialog closed.
    GuiAfterFrame() = [this] { Device().ReadWindowPixels(frame_); };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be removed before the fixture is destroyed.
    GuiAfterFrame() = nullptr;
    DialogAnswersReset();
  }
  void Check(const char* name) {
    // An empty frame means the dialog never drew, so comparing would be meaningless.
    ASSERT_FALSE(frame_.IsEmpty());
    CompareWithReference(frame_, std::string(QUILLON_SOURCE_DIR) + "/tests/dialogs/reference/" + name, name);
  }
  TBitmap32 frame_;
};

TEST_F(Screenshot, StyledMessageBox) {
  Call("message_text_font", {Str("Arial"), Num(11), Num(0x80FFFF), Num(1)});
  Call("message_button_font", {Str("Times New Roman"), Num(10), Num(0xFFFFFF), Num(0)});
  Call("message_input_color", {Num(0x402020)});
  Call("message_caption", {Num(1), Str("Question")});
  Answer({"Ada"});
  // '#' splits the prompt into two lines above the field.
  RValue r = Call("get_string", {Str("What is your name?#Type it below."), Str("player")});
  EXPECT_EQ(Utf16ToUtf8(r.Text()), "Ada");
  Check("message_box.png");
}

TEST_F(Screenshot, HighscoreTable) {
  std::string store = testing::TempDir() + "shot_" + std::to_string(getpid()) + ".json";
  std::remove(store.c_str());
  RegistryStoreSetPath(store);
  HighscoreSetGameId(77);
  HighscoreSettings() = RHighscoreSettings();
  const char* names[] = {"Ada", "Grace", "Linus", "Ken"};
  // Inserts 1000, 850, 700 and 550, so the 800 shown below lands at rank 3.
  for (int i = 0; i < 4; ++i) HighscoreInsert(Utf8ToUtf16(names[i]), 1000 - i * 150);
  Answer({"Neo"});
  Call("highscore_show", {Num(800)});
  EXPECT_EQ(Utf16ToUtf8(HighscoreGet(3).h_name), "Neo");
  Check("highscore.png");
  std::remove(store.c_str());
}

TEST_F(Screenshot, GameInformation) {
  RGameInfo info;
  info.i_caption = u"Quillon Quest";
  info.i_color = 0xE0FFFF;
  info.i_width = 360;
  info.i_height = 300;
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl ;\\red200\\green0\\blue0;}"
      "\\pard\\qc\\f1\\fs36\\b Quillon Quest\\b0\\par"
      "\\pard\\f0\\fs20 Run with the {\\b arrow keys}, jump with {\\i Space}, and "
      "{\\ul collect} the {\\cf1 red} coins. This line is long enough to wrap across the window.\\par"
      "\\pard\\qr\\fs16 right aligned\\par}";
  // Copies the RTF bytes without the terminating zero.
  info.i_text.s_data.assign(rtf, rtf + std::strlen(rtf));
  GameInfoSet(info);
  Call("show_info");
  Check("game_information.png");
}

}  // namespace
