#pragma once
// The game information window (THelpForm) and the splash screens
// (TSplashForm), both drawn over the game window.
#include <cstdint>
#include <string>

#include "dialogs/Help_Info.h"
#include "dialogs/Help_Rtf.h"

// ---- game information ----
// The game's information as loaded (the runner hands it over at load).
void GameInfoSet(const RGameInfo& info);
const RGameInfo& GameInfo();
const RRtfDocument& GameInfoDocument();
// load_info: a rich or plain text file replaces the document; false when it
// cannot be read.
bool GameInfoLoad(const std::u16string& fname);
// show_info and F1: shows the window until Escape or a close request; without
// "pause the game" (and not embedded) it stays beside the running game.
void GameInfoShow();
bool GameInfoShown();
void GameInfoClose();
// Where the window goes for a screen (client) of the given size: stored
// geometry cut to the screen, negative left or top centred.
void GameInfoPlace(const RGameInfo& info, int screenW, int screenH, int& x, int& y, int& w, int& h);

// ---- splash screens ----
struct RSplashSettings {
  std::u16string s_caption;
  bool s_fullscreen = false;
  int s_width = 640, s_height = 480;
  int s_left = -1, s_top = -1;
  bool s_adapt = true;
  bool s_border = true;
  bool s_top_most = true;
  int s_color = 0;
  bool s_main = true;  // fills the game window
  double s_scale = -1;
  bool s_cursor = true;
  bool s_interrupt = true;
  bool s_stopKey = true;
  bool s_stopMouse = true;
  bool s_closeButton = true;
};
RSplashSettings& SplashSettings();

// The picture's place in a panel: scale s (setting when > 0, else fit), size
// round(w * s) x round(h * s), centred.
void SplashPictureRect(int panelW, int panelH, int w, int h, double scale, int& x, int& y, int& pw, int& ph);

// Each reports its non-fatal message and shows nothing when the file is missing.
void SplashShowImage(const std::u16string& fname, int delay);
void SplashShowVideo(const std::u16string& fname, bool loop);
void SplashShowText(const std::u16string& fname, int delay);
void SplashShowWeb(const std::u16string& url, int delay);
bool SplashShowing();
void SplashClose();

void RegisterSplashFunctions();
void HelpInstall();
