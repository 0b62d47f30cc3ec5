#pragma once
// The registry of this system: keys with named values under four roots, kept
// per user in one file that is replaced atomically and readable only by its owner.
#include <cstdint>
#include <optional>
#include <string>

enum RRegistryRoot : int { ROOT_CURRENT_USER = 0, ROOT_LOCAL_MACHINE = 1, ROOT_CLASSES_ROOT = 2, ROOT_USERS = 3 };

struct RRegistryValue {
  enum RKind { KIND_STRING, KIND_BINARY, KIND_DWORD } kind = KIND_STRING;
  std::u16string text;  // KIND_STRING
  std::string bytes;    // KIND_BINARY
  uint32_t dword = 0;   // KIND_DWORD

  static RRegistryValue String(std::u16string s);
  static RRegistryValue Real(double x);  // 8 bytes, little-endian IEEE 754
  static RRegistryValue Dword(uint32_t v);
  // The value as a real: only an 8-byte binary value is one.
  std::optional<double> AsReal() const;
};

// Key paths are separated by "\" and compare, like value names, without
// regard to case. Every call reads the store file afresh.
class CRegistryStore {
 public:
  explicit CRegistryStore(std::string path) : r_path(std::move(path)) {}
  // $XDG_CONFIG_HOME/quillon/registry.json (or ~/.config/quillon/...).
  static std::string DefaultPath();

  bool KeyExists(RRegistryRoot root, const std::u16string& key) const;
  bool CreateKey(RRegistryRoot root, const std::u16string& key);
  std::optional<RRegistryValue> Read(RRegistryRoot root, const std::u16string& key, const std::u16string& name) const;
  bool Write(RRegistryRoot root, const std::u16string& key, const std::u16string& name, const RRegistryValue& value);

  const std::string& Path() const { return r_path; }

 private:
  std::string r_path;
};

// The store that the script functions and the secure-mode check use.
CRegistryStore& RegistryStore();
// Points the process at another store file (tests, portable installs).
void RegistryStoreSetPath(const std::string& path);
