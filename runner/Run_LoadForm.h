#pragma once
// The loading display: a borderless picture (332 x 92 without one) centred on
// the screen, with an empty and a full progress bar 24 pixels in from each
// side and 32 pixels above the bottom, and in debug mode a line of text over
// the bars.
#include <optional>
#include <string>
#include <string_view>

#include "data/BM32_Bitmap.h"
#include "platform/Platform_PictureWindow.h"
#include "data/Data_Settings.h"

class TLoadForm {
 public:
  static constexpr int kDefaultWidth = 332, kDefaultHeight = 92;
  static constexpr int kBarLeft = 24, kBarFromBottom = 32;
  static constexpr int kDefaultBarHeight = 16;  // bars without pictures

  // Takes the pictures and choices from the settings, places the display and
  // shows it at 0 ("Loading"); with show false nothing reaches the screen.
  void SetUp(const RGameSettings& settings, bool debugmode, bool show = true);
  // Bar at percent, label text, then the window's pending events.
  void ShowProgress(int percent, std::u16string_view text);
  // Hides the display and frees its pictures.
  void Close();

  // What the display shows now, the size of its client area.
  TBitmap32 Render() const;

  int ClientWidth() const { return l_w; }
  int ClientHeight() const { return l_h; }
  int Left() const { return l_x; }
  int Top() const { return l_y; }
  int BarTop() const { return l_h - kBarFromBottom; }
  int BarHeight() const;
  int EmptyBarWidth() const { return l_w - 2 * kBarLeft; }
  int FullBarWidth() const { return l_full; }
  bool BarsVisible() const { return l_bars; }
  bool LabelVisible() const { return l_label; }
  const std::u16string& LabelText() const { return l_text; }
  bool Shown() const { return l_window.Visible(); }

 private:
  void Paint();

  std::optional<TBitmap32> l_image, l_back, l_front;
  bool l_bars = true, l_scale = true, l_label = false;
  int l_w = kDefaultWidth, l_h = kDefaultHeight, l_x = 0, l_y = 0;
  int l_full = 0;
  std::u16string l_text;
  CPictureWindow l_window;
};

// The one loading display of the process. The loading sequence sets it up
// when the settings are read (RLoadHooks::settings_read, with the header's
// debug flag) and sends it every progress step (SetProgressHook).
TLoadForm& LoadForm();
