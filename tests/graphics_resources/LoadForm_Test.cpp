// The loading display: its geometry, bars and pictures, and showing it
// without anything waiting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/Run_LoadForm.h"

namespace {
TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Fill(c);
  return b;
}
constexpr TColor32 kPicture{10, 20, 30, 255}, kBack{0, 0, 200, 255}, kFront{0, 200, 0, 255};
}  // namespace

TEST(LoadForm, WithoutPicturesTheDisplayIs332By92WithA284PixelBar) {
  TLoadForm form;
  RGameSettings settings;
  form.SetUp(settings, false, false);
  EXPECT_EQ(form.ClientWidth(), 332);
  EXPECT_EQ(form.ClientHeight(), 92);
  EXPECT_EQ(form.EmptyBarWidth(), 284);
  EXPECT_EQ(form.BarTop(), 60);
  EXPECT_EQ(form.FullBarWidth(), 0);
  EXPECT_EQ(form.LabelText(), u"Loading");
  EXPECT_FALSE(form.LabelVisible());

  form.ShowProgress(50, u"Loading sprites");
  EXPECT_EQ(form.FullBarWidth(), 142);
  TBitmap32 shown = form.Render();
  ASSERT_EQ(shown.s_w, 332);
  ASSERT_EQ(shown.s_h, 92);
  // The full part of the bar differs from the empty part, which differs from the face.
  TColor32 full = shown.GetPixel(24 + 100, 66), empty = shown.GetPixel(24 + 200, 66), face = shown.GetPixel(5, 5);
  EXPECT_NE(full, empty);
  EXPECT_NE(empty, face);
  EXPECT_EQ(shown.GetPixel(24 + 141, 66), full);
  EXPECT_NE(shown.GetPixel(24 + 142, 66), full);
}

TEST(LoadForm, PicturesSizeTheDisplayAndFillTheBars) {
  RGameSettings settings;
  settings.LoadingImage = Solid(200, 100, kPicture);
  settings.ProgressBackImage = Solid(10, 12, kBack);
  settings.ProgressFrontImage = Solid(40, 12, kFront);
  for (bool scale : {true, false}) {
    SCOPED_TRACE(scale);
    settings.ScaleProgressBar = scale;
    TLoadForm form;
    form.SetUp(settings, true, false);
    EXPECT_EQ(form.ClientWidth(), 200);
    EXPECT_EQ(form.EmptyBarWidth(), 152);
    EXPECT_EQ(form.BarTop(), 68);
    EXPECT_EQ(form.BarHeight(), 12);
    EXPECT_TRUE(form.LabelVisible());
    form.ShowProgress(50, u"");
    TBitmap32 shown = form.Render();
    EXPECT_EQ(shown.GetPixel(2, 2), kPicture);
    EXPECT_EQ(shown.GetPixel(24 + 150, 70), kBack);  // the empty bar stretched across
    // A stretched front picture fills the 76 pixels; a cut one ends with its 40.
    EXPECT_EQ(shown.GetPixel(24 + 60, 70), scale ? kFront : kBack);
    EXPECT_EQ(shown.GetPixel(24 + 30, 70), kFront);
    EXPECT_EQ(shown.GetPixel(24 + 80, 70), kBack);
  }

  // Without the bar nothing but the picture shows, debug mode or not.
  settings.ShowProgressBar = false;
  TLoadForm form;
  form.SetUp(settings, true, false);
  EXPECT_FALSE(form.BarsVisible());
  EXPECT_FALSE(form.LabelVisible());
  form.ShowProgress(100, u"Ready");
  EXPECT_EQ(form.Render().GetPixel(24 + 30, 70), kPicture);
}

TEST(LoadForm, ShowsInAWindowOfItsOwnWithoutWaiting) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  RGameSettings settings;
  settings.LoadingImage = Solid(120, 60, kPicture);
  settings.LoadingImage->SetPixel(0, 59, kBack);
  settings.LoadingImageTransparent = true;
  settings.LoadingImageAlpha = 128;
  TLoadForm& form = LoadForm();
  form.SetUp(settings, true);
  EXPECT_TRUE(form.Shown());
  for (int p = 0; p <= 100; p += 10) form.ShowProgress(p, u"Loading rooms");
  EXPECT_EQ(form.FullBarWidth(), 72);
  form.Close();
  EXPECT_FALSE(form.Shown());
}
