/*
 * Holds the secure-mode flag in one process-wide variable, which SecureModeInit sets from the
 * current user's registry preferences and the other two functions read or overwrite.
 */
#include "datafiles/File_Secure.h"

#include "data/Data_Text.h"
#include "datafiles/Registry_Store.h"

namespace {
bool g_secure = false;

// True only for a value that is present, of DWORD kind and not zero.
bool DwordTrue(const std::optional<RRegistryValue>& value) {
  return value && value->kind == RRegistryValue::KIND_DWORD && value->dword != 0;
}
}  // namespace

void SecureModeInit() {
  g_secure = false;
  const std::u16string key = U16("\\Software\\Quillon\\Version 8\\Preferences");
  CRegistryStore& store = RegistryStore();
  if (!store.KeyExists(ROOT_CURRENT_USER, key)) return;
  auto warning = store.Read(ROOT_CURRENT_USER, key, U16("Warning"));
  if (warning) g_secure = DwordTrue(warning);
  // Where the environment records that it runs, secure mode holds only while it does.
  if (g_secure) {
    auto running = store.Read(ROOT_CURRENT_USER, key, U16("QuillonRunning"));
    // An absent running value leaves the flag as Warning set it.
    if (running) g_secure = DwordTrue(running);
  }
}

bool SecureMode() { return g_secure; }
void SecureModeSet(bool secure) { g_secure = secure; }
