/*
 * Reads and writes one sound record as a fixed sequence of fields, headed by a version number.
 * Load and save must keep the same field order. Loading resets the record first, so a wrong
 * version leaves it at its defaults.
 */
#include "sound/Sound_Class.h"

namespace {
constexpr int32_t kSoundVersion = 800;
}

bool CSound::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kSoundVersion) return false;
  s_kind = str.ReadInteger();
  s_extension = str.ReadString();
  s_origname = str.ReadString();
  // The file bytes follow only when the preceding flag is set; SaveToStream writes that flag from
  // has_value.
  if (str.ReadBoolean()) s_sound = str.ReadStream();
  s_effects = str.ReadInteger();
  s_volume = str.ReadReal();
  s_pan = str.ReadReal();
  s_preload = str.ReadBoolean();
  return true;
}

void CSound::SaveToStream(CStream& str) const {
  str.WriteInteger(kSoundVersion);
  str.WriteInteger(s_kind);
  str.WriteString(s_extension);
  str.WriteString(s_origname);
  str.WriteBoolean(s_sound.has_value());
  if (s_sound) str.WriteStream(*s_sound);
  str.WriteInteger(s_effects);
  str.WriteReal(s_volume);
  str.WriteReal(s_pan);
  str.WriteBoolean(s_preload);
}
