/*
 * Builds and shows the loading display. SetUp takes the pictures and choices from the settings,
 * sizes the display from the loading picture or the defaults, centres it on the screen and opens a
 * picture window. Each ShowProgress turns the percentage into a filled width, repaints through
 * Render and lets the window handle its events. Render draws the whole frame in software on a
 * fresh bitmap: the background, the empty bar, the full bar, then the label.
 */
#include "runner/Run_LoadForm.h"

#include <algorithm>

#include "graphics/Font_Class.h"
#include "graphics/Font_Render.h"
#include "graphics/Graphics_Util.h"
#include "platform/Platform_Window.h"

namespace {
// The face of a dialog without a picture, and the bars drawn without pictures.
constexpr TColor32 kFace{240, 240, 240, 255};
constexpr TColor32 kEmptyBar{255, 255, 255, 255};
constexpr TColor32 kBarBorder{160, 160, 160, 255};
constexpr TColor32 kFullBar{215, 120, 0, 255};
constexpr TColor32 kLabel{0, 0, 0, 255};

// Clipped to the bitmap, so only the overlapping part is drawn; a zero or negative size draws
// nothing.
void FillRect(TBitmap32& bm, int x, int y, int w, int h, TColor32 c) {
  for (int j = std::max(y, 0); j < std::min(y + h, bm.s_h); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, bm.s_w); ++i) bm.SetPixel(i, j, c);
}

// The small type of dialog labels; drawn in software, so it needs no texture.
const CFont& LabelFont() {
  // Built once on first use and kept for the rest of the process.
  static const CFont font = [] {
    CFont f;
    f.s_name = u"Arial";
    f.s_size = 8;
    f.s_first = 32;
    f.s_last = 255;
    FontRenderSheet(f);
    return f;
  }();
  return font;
}

// A picture stretched to w x h (nearest pixels) at (x, y).
void DrawStretched(TBitmap32& bm, const TBitmap32& pic, int x, int y, int w, int h) {
  // A zero width occurs when the bar is at 0 percent, so nothing is drawn then.
  if (w <= 0 || h <= 0 || pic.IsEmpty()) return;
  TBitmap32 scaled = pic;
  scaled.Stretch(w, h, 1);
  bm.Draw(x, y, scaled);
}
}  // namespace

TLoadForm& LoadForm() {
  static TLoadForm form;
  return form;
}

void TLoadForm::SetUp(const RGameSettings& settings, bool debugmode, bool show) {
  Close();
  l_image = settings.LoadingImage;
  // An empty loading picture counts as none, so the default size and plain face are used instead.
  if (l_image && l_image->IsEmpty()) l_image.reset();
  l_bars = settings.ShowProgressBar;
  if (l_bars) {
    l_back = settings.ProgressBackImage;
    l_front = settings.ProgressFrontImage;
  }
  l_scale = settings.ScaleProgressBar;
  // The label is drawn over the bars, so it needs both debug mode and visible bars.
  l_label = debugmode && l_bars;
  l_w = l_image ? l_image->s_w : kDefaultWidth;
  l_h = l_image ? l_image->s_h : kDefaultHeight;
  int sw = 0, sh = 0;
  // Without a screen size, the previous position is kept (0, 0 at first).
  if (show && PlatformScreenSize(sw, sh)) {
    l_x = (sw - l_w) / 2;
    l_y = (sh - l_h) / 2;
  }
  l_full = 0;
  l_text.clear();
  if (show) {
    std::optional<TColor32> key;
    if (settings.LoadingImageTransparent && l_image) key = l_image->GetPixel(0, l_image->s_h - 1);
    // The opacity is only set when the window was created; a negative alpha is clamped to 0.
    if (l_window.Create(l_x, l_y, l_w, l_h, key) && settings.LoadingImageAlpha < 255)
      l_window.SetOpacity(std::max(settings.LoadingImageAlpha, 0) / 255.0);
  }
  ShowProgress(0, u"Loading");
}

int TLoadForm::BarHeight() const {
  if (l_back && !l_back->IsEmpty()) return l_back->s_h;
  return kDefaultBarHeight;
}

void TLoadForm::ShowProgress(int percent, std::u16string_view text) {
  // Example: at 50 percent with the default width 332, the empty bar is 332 - 48 = 284 pixels and
  // the full bar is 142.
  l_full = RoundInt(static_cast<double>(percent) * EmptyBarWidth() / 100.0);
  l_text = text;
  Paint();
  PumpMessages();
}

void TLoadForm::Close() {
  l_window.Destroy();
  l_image.reset();
  l_back.reset();
  l_front.reset();
}

void TLoadForm::Paint() {
  if (l_window.Exists()) l_window.Show(Render());
}

TBitmap32 TLoadForm::Render() const {
  TBitmap32 bm;
  if (l_image) bm = *l_image;
  else bm.Resize(l_w, l_h, kFace);
  if (!l_bars) return bm;
  const int top = BarTop(), h = BarHeight(), w = EmptyBarWidth();
  if (l_back) {
    DrawStretched(bm, *l_back, kBarLeft, top, w, h);
  } else {
    FillRect(bm, kBarLeft, top, w, h, kBarBorder);
    FillRect(bm, kBarLeft + 1, top + 1, w - 2, h - 2, kEmptyBar);
  }
  // A percentage outside 0 to 100 is clamped here to the bar's width.
  const int full = std::clamp(l_full, 0, std::max(w, 0));
  if (l_front && l_scale) {
    DrawStretched(bm, *l_front, kBarLeft, top, full, l_front->s_h);
  } else if (l_front) {
    // Without scaling, the front picture is cropped to the filled width instead of being
    // stretched.
    bm.DrawPart(kBarLeft, top, *l_front, 0, 0, std::min(full, l_front->s_w), l_front->s_h);
  } else {
    FillRect(bm, kBarLeft, top, full, h, kFullBar);
  }
  if (l_label) {
    const CFont& font = LabelFont();
    FontDrawToBitmap(font, bm, kBarLeft + 4, top + (h - font.s_FontHeight) / 2, l_text, kLabel);
  }
  return bm;
}
