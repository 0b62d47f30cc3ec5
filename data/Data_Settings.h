#pragma once
// The game settings: one record read from the game data, with its defaults.
#include <optional>

#include "data/Data_Stream.h"
#include "data/BM32_Bitmap.h"

struct RGameSettings {
  bool Fullscreen = false;
  bool Interpolate = false;
  bool NoBorder = false;
  bool ShowCursor = true;
  int Scaling = 100;
  bool Sizeable = false;
  bool StayOnTop = false;
  int WindowColor = 16777215;
  bool SetResolution = false;
  int ColorDepth = 0;
  int Resolution = 0;
  int Frequency = 0;
  bool NoButtons = false;
  bool VSync = false;
  bool NoScreenSaver = true;
  bool KeyFullscreen = true;
  bool KeyHelp = true;
  bool KeyEscape = true;
  bool KeySaveLoad = true;
  bool KeyScreenshot = true;
  bool CloseAsEscape = true;
  int Priority = 0;
  bool FreezeOnFocusLoss = false;
  bool ShowProgressBar = true;
  std::optional<TBitmap32> ProgressBackImage;   // stored only with ShowProgressBar
  std::optional<TBitmap32> ProgressFrontImage;  // stored only with ShowProgressBar
  std::optional<TBitmap32> LoadingImage;
  bool LoadingImageTransparent = false;
  int LoadingImageAlpha = 255;
  bool ScaleProgressBar = true;
  bool DisplayErrors = true;
  bool WriteErrors = false;
  bool AbortOnError = false;
  bool UninitializedAsZero = false;  // flags bit 0
  bool ScriptArgumentCheck = true;   // flags bit 1

  void Clear() { *this = RGameSettings(); }
  // False when the record's version is wrong.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
