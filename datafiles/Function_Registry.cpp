// Script functions over the registry store: the game's own key, and any key
// under a chosen root.
#include <string>

#include "datafiles/File_Secure.h"
#include "datafiles/Function_File.h"
#include "datafiles/Registry_Store.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {
// Set by the runner through FileLibrarySetGameId and used only to build GameKey.
int32_t g_gameId = 0;
RRegistryRoot g_root = ROOT_CURRENT_USER;

// The functions without _ext always use this key under the current-user root, whatever
// registry_set_root chose.
std::u16string GameKey() { return U16("\\Software\\Quillon\\" + std::to_string(g_gameId)); }

// Only a string value reads as text; a missing value, or a value of any other kind, gives an empty
// string.
std::u16string ReadString(RRegistryRoot root, const std::u16string& key, const std::u16string& name) {
  auto v = RegistryStore().Read(root, key, name);
  return v && v->kind == RRegistryValue::KIND_STRING ? v->text : std::u16string();
}

// Only an 8-byte binary value reads as a real (see AsReal); a string or a missing value gives 0.
double ReadReal(RRegistryRoot root, const std::u16string& key, const std::u16string& name) {
  auto v = RegistryStore().Read(root, key, name);
  return v ? v->AsReal().value_or(0) : 0;
}

// Opening a key for the existence test creates it, as on the old system.
bool ValueExists(RRegistryRoot root, const std::u16string& key, const std::u16string& name) {
  // CreateKey writes the store only when the key is new; Read then loads the file afresh.
  RegistryStore().CreateKey(root, key);
  return RegistryStore().Read(root, key, name).has_value();
}

// Applies only to the _ext writes; writes to the game's own key never pass through this check.
bool RefusedWrite(const std::u16string& key) {
  if (!SecureMode()) return false;
  ReportError(U16("In Secure mode you cannot write registry entries in ") + key);
  return true;
}

constexpr auto Reg = FunctionRegisterAscii;
}  // namespace

void FileLibrarySetGameId(int32_t id) { g_gameId = id; }
// Only the root is reset; the game id set by the runner stays.
void RegistryReset() { g_root = ROOT_CURRENT_USER; }

void RegisterRegistryFunctions() {
  Reg("registry_write_string", QL_HANDLER {
    RegistryStore().Write(ROOT_CURRENT_USER, GameKey(), a[0].Text(), RRegistryValue::String(a[1].Text()));
  }, 2);
  Reg("registry_write_real", QL_HANDLER {
    RegistryStore().Write(ROOT_CURRENT_USER, GameKey(), a[0].Text(), RRegistryValue::Real(a[1].val));
  }, 2);
  Reg("registry_read_string", QL_HANDLER { r.SetString(ReadString(ROOT_CURRENT_USER, GameKey(), a[0].Text())); }, 1);
  Reg("registry_read_real", QL_HANDLER { r.SetReal(ReadReal(ROOT_CURRENT_USER, GameKey(), a[0].Text())); }, 1);
  Reg("registry_exists", QL_HANDLER {
    r.SetReal(ValueExists(ROOT_CURRENT_USER, GameKey(), a[0].Text()) ? 1 : 0);
  }, 1);
  Reg("registry_write_string_ext", QL_HANDLER {
    if (RefusedWrite(a[0].Text())) return;
    RegistryStore().Write(g_root, a[0].Text(), a[1].Text(), RRegistryValue::String(a[2].Text()));
  }, 3);
  Reg("registry_write_real_ext", QL_HANDLER {
    if (RefusedWrite(a[0].Text())) return;
    RegistryStore().Write(g_root, a[0].Text(), a[1].Text(), RRegistryValue::Real(a[2].val));
  }, 3);
  Reg("registry_read_string_ext", QL_HANDLER { r.SetString(ReadString(g_root, a[0].Text(), a[1].Text())); }, 2);
  Reg("registry_read_real_ext", QL_HANDLER { r.SetReal(ReadReal(g_root, a[0].Text(), a[1].Text())); }, 2);
  Reg("registry_exists_ext", QL_HANDLER { r.SetReal(ValueExists(g_root, a[0].Text(), a[1].Text()) ? 1 : 0); }, 2);
  // The argument is rounded first, so 2.4 selects root 2. Values outside 0..3, such as 4 or -1,
  // fall back to the current user instead of being rejected.
  Reg("registry_set_root", QL_HANDLER {
    int root = RoundToInt(a[0].val);
    g_root = (root >= 0 && root <= 3) ? static_cast<RRegistryRoot>(root) : ROOT_CURRENT_USER;
  }, 1);
}
