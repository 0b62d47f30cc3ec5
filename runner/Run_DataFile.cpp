/*
 * Loads and saves one included file's record in a fixed field order that the save mirrors exactly;
 * the file's bytes appear in the stream only when it both exists and is stored.
 */
#include "runner/Run_DataFile.h"

namespace {
constexpr int32_t kDataFileVersion = 800;
}

bool CDataFile::LoadFromStream(CStream& str) {
  // Cleared first, so a record with the wrong version is refused with every field back at its
  // default.
  Clear();
  if (str.ReadInteger() != kDataFileVersion) return false;
  s_filename = str.ReadString();
  s_origname = str.ReadString();
  s_exists = str.ReadBoolean();
  s_size = str.ReadInteger();
  s_store = str.ReadBoolean();
  if (s_exists && s_store) s_data = str.ReadStream();
  s_exportaction = str.ReadInteger();
  s_exportdir = str.ReadString();
  s_overwrite = str.ReadBoolean();
  s_freedata = str.ReadBoolean();
  s_removeend = str.ReadBoolean();
  return true;
}

void CDataFile::SaveToStream(CStream& str) const {
  str.WriteInteger(kDataFileVersion);
  str.WriteString(s_filename);
  str.WriteString(s_origname);
  str.WriteBoolean(s_exists);
  str.WriteInteger(s_size);
  str.WriteBoolean(s_store);
  if (s_exists && s_store) str.WriteStream(s_data);
  str.WriteInteger(s_exportaction);
  str.WriteString(s_exportdir);
  str.WriteBoolean(s_overwrite);
  str.WriteBoolean(s_freedata);
  str.WriteBoolean(s_removeend);
}
