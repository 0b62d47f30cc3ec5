/*
 * Reads and writes the game settings record as a version integer followed by one zlib-compressed
 * inner stream that holds every field in a fixed order. LoadFromStream first resets every field to
 * its default with Clear. SaveToStream writes the fields in exactly the order LoadFromStream reads
 * them, so a change to one must be mirrored in the other. The two progress bar images are present
 * only when ShowProgressBar is set, and two booleans share one flags integer.
 */
#include "data/Data_Settings.h"

namespace {
constexpr int32_t kSettingsVersion = 800;
constexpr int32_t kFlagUninitializedAsZero = 1;
constexpr int32_t kFlagScriptArgumentCheck = 2;
}  // namespace

bool RGameSettings::LoadFromStream(CStream& str) {
  Clear();
  // The version is checked before the compressed body is inflated. A wrong version returns false
  // with only the version integer consumed and every field still at its default.
  if (str.ReadInteger() != kSettingsVersion) return false;
  CStream in = str.ReadStreamC();
  // Each pointer in the list is filled in turn, so the order of the list is the stored order.
  for (bool* b : {&Fullscreen, &Interpolate, &NoBorder, &ShowCursor}) *b = in.ReadBoolean();
  Scaling = in.ReadInteger();
  Sizeable = in.ReadBoolean();
  StayOnTop = in.ReadBoolean();
  WindowColor = in.ReadInteger();
  SetResolution = in.ReadBoolean();
  ColorDepth = in.ReadInteger();
  Resolution = in.ReadInteger();
  Frequency = in.ReadInteger();
  NoButtons = in.ReadBoolean();
  for (bool* b : {&VSync, &NoScreenSaver, &KeyFullscreen, &KeyHelp, &KeyEscape, &KeySaveLoad,
                  &KeyScreenshot, &CloseAsEscape})
    *b = in.ReadBoolean();
  Priority = in.ReadInteger();
  FreezeOnFocusLoss = in.ReadBoolean();
  ShowProgressBar = in.ReadBoolean();
  // The images exist in the stream only when the boolean just read is true. Otherwise they stay
  // empty from Clear.
  if (ShowProgressBar) {
    ProgressBackImage = in.ReadBitmap();
    ProgressFrontImage = in.ReadBitmap();
  }
  LoadingImage = in.ReadBitmap();
  LoadingImageTransparent = in.ReadBoolean();
  LoadingImageAlpha = in.ReadInteger();
  for (bool* b : {&ScaleProgressBar, &DisplayErrors, &WriteErrors, &AbortOnError}) *b = in.ReadBoolean();
  // Only bits 0 and 1 are looked at. Example: flags 3 sets both fields, 2 sets only
  // ScriptArgumentCheck, and 4 sets neither.
  int32_t flags = in.ReadInteger();
  UninitializedAsZero = (flags & kFlagUninitializedAsZero) != 0;
  ScriptArgumentCheck = (flags & kFlagScriptArgumentCheck) != 0;
  return true;
}

void RGameSettings::SaveToStream(CStream& str) const {
  str.WriteInteger(kSettingsVersion);
  // The fields are collected in a separate stream. At the end WriteStreamC deflates it and writes
  // it as its compressed byte count followed by the zlib data.
  CStream out;
  for (bool b : {Fullscreen, Interpolate, NoBorder, ShowCursor}) out.WriteBoolean(b);
  out.WriteInteger(Scaling);
  out.WriteBoolean(Sizeable);
  out.WriteBoolean(StayOnTop);
  out.WriteInteger(WindowColor);
  out.WriteBoolean(SetResolution);
  out.WriteInteger(ColorDepth);
  out.WriteInteger(Resolution);
  out.WriteInteger(Frequency);
  out.WriteBoolean(NoButtons);
  for (bool b : {VSync, NoScreenSaver, KeyFullscreen, KeyHelp, KeyEscape, KeySaveLoad, KeyScreenshot,
                 CloseAsEscape})
    out.WriteBoolean(b);
  out.WriteInteger(Priority);
  out.WriteBoolean(FreezeOnFocusLoss);
  out.WriteBoolean(ShowProgressBar);
  if (ShowProgressBar) {
    out.WriteBitmap(ProgressBackImage);
    out.WriteBitmap(ProgressFrontImage);
  }
  out.WriteBitmap(LoadingImage);
  out.WriteBoolean(LoadingImageTransparent);
  out.WriteInteger(LoadingImageAlpha);
  for (bool b : {ScaleProgressBar, DisplayErrors, WriteErrors, AbortOnError}) out.WriteBoolean(b);
  // Packs the two booleans back into bits 0 and 1. Example: both true gives 1 | 2 = 3.
  out.WriteInteger((UninitializedAsZero ? kFlagUninitializedAsZero : 0) |
                   (ScriptArgumentCheck ? kFlagScriptArgumentCheck : 0));
  str.WriteStreamC(out);
}
