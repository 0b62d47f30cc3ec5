/*
 * Keeps the registry as one JSON file with a top-level object per root name. Each root holds keys
 * by normalised path, and each key holds values encoded as {"string": text}, {"dword": number} or
 * {"binary": hex}. Every public call loads the whole file, finds roots, keys and values by name
 * without regard to ASCII case, and writing calls save the whole document back with owner-only
 * permissions. RegistryStore hands out one store for the process, created lazily on DefaultPath
 * unless RegistryStoreSetPath has replaced it.
 */
#include "datafiles/Registry_Store.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/Data_Text.h"
#include "platform/Platform_File.h"

using nlohmann::json;

RRegistryValue RRegistryValue::String(std::u16string s) {
  RRegistryValue v;
  v.kind = KIND_STRING;
  v.text = std::move(s);
  return v;
}

RRegistryValue RRegistryValue::Real(double x) {
  RRegistryValue v;
  v.kind = KIND_BINARY;
  // The double's 8 bytes are stored in memory order; AsReal copies them back the same way.
  v.bytes.assign(reinterpret_cast<const char*>(&x), 8);  // this machine is little-endian
  return v;
}

RRegistryValue RRegistryValue::Dword(uint32_t d) {
  RRegistryValue v;
  v.kind = KIND_DWORD;
  v.dword = d;
  return v;
}

std::optional<double> RRegistryValue::AsReal() const {
  if (kind != KIND_BINARY || bytes.size() != 8) return std::nullopt;
  double x;
  std::memcpy(&x, bytes.data(), 8);
  return x;
}

namespace {

// Any value outside the three named roots maps to the current user's object.
const char* RootName(RRegistryRoot root) {
  switch (root) {
    case ROOT_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case ROOT_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case ROOT_USERS: return "HKEY_USERS";
    default: return "HKEY_CURRENT_USER";
  }
}

// "\Software\\Game\" and "Software\Game" name the same key.
std::string NormalKey(const std::u16string& key) {
  std::string out;
  bool separator = false;
  for (char c : Utf16ToUtf8(key)) {
    if (c == '\\') {
      separator = !out.empty();
      continue;
    }
    if (separator) out += '\\';
    separator = false;
    out += c;
  }
  return out;
}

// Changes only ASCII letters, so non-ASCII characters in UTF-8 names must match exactly.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 32;
  return s;
}

// The member of `object` whose name equals `name` without regard to case.
json* FindMember(json& object, const std::string& name) {
  if (!object.is_object()) return nullptr;
  std::string lower = Lower(name);
  for (auto it = object.begin(); it != object.end(); ++it)
    if (Lower(it.key()) == lower) return &it.value();
  return nullptr;
}

// An unreadable or damaged store reads as empty.
json Load(const std::string& path) {
  auto bytes = FileReadAll(path);
  if (!bytes) return json::object();
  // Parsing without exceptions gives a discarded value on bad input; that value is not an object,
  // so the store reads as empty.
  json doc = json::parse(*bytes, nullptr, false);
  return doc.is_object() ? doc : json::object();
}

bool Save(const std::string& path, const json& doc) {
  // For "/a/b/file" this tries mkdir on "/a", then on "/a/b". Starting at 1 skips the empty prefix
  // of an absolute path, and mkdir failures, such as a folder that already exists, are ignored.
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Create missing parents one level at a time, private to the user.
    std::string folder = path.substr(0, slash);
    for (size_t at = 1; at <= folder.size(); ++at)
      if (at == folder.size() || folder[at] == '/') mkdir(folder.substr(0, at).c_str(), 0700);
  }
  // Indents with one tab, and replaces invalid UTF-8 instead of throwing, so a bad name can't stop
  // the save.
  std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
  return FileWriteAtomic(path, text, 0600u);
}

json* FindKey(json& doc, RRegistryRoot root, const std::u16string& key) {
  json* rootObject = FindMember(doc, RootName(root));
  return rootObject ? FindMember(*rootObject, NormalKey(key)) : nullptr;
}

// A missing root or key is created empty, and a member that exists but is not an object is
// replaced by an empty one, dropping its content.
json& MakeKey(json& doc, RRegistryRoot root, const std::u16string& key) {
  json* rootObject = FindMember(doc, RootName(root));
  if (!rootObject || !rootObject->is_object()) {
    doc[RootName(root)] = json::object();
    rootObject = &doc[RootName(root)];
  }
  json* keyObject = FindMember(*rootObject, NormalKey(key));
  if (!keyObject || !keyObject->is_object()) {
    (*rootObject)[NormalKey(key)] = json::object();
    keyObject = &(*rootObject)[NormalKey(key)];
  }
  return *keyObject;
}

// Two upper-case digits per byte, e.g. the byte 0x3F becomes "3F".
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Any odd length or any pair that strtol does not consume fully rejects the whole value.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    std::string pair = hex.substr(i, 2);
    long b = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return std::nullopt;
    out += static_cast<char>(b);
  }
  return out;
}

json Encode(const RRegistryValue& v) {
  switch (v.kind) {
    case RRegistryValue::KIND_BINARY: return {{"binary", ToHex(v.bytes)}};
    case RRegistryValue::KIND_DWORD: return {{"dword", v.dword}};
    default: return {{"string", Utf16ToUtf8(v.text)}};
  }
}

// A value must be an object with exactly one member. A dword is accepted only as an unsigned JSON
// number, and a bad hex string makes the value unreadable.
std::optional<RRegistryValue> Decode(const json& j) {
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  if (auto it = j.find("string"); it != j.end() && it->is_string())
    return RRegistryValue::String(Utf8ToUtf16(it->get<std::string>()));
  if (auto it = j.find("dword"); it != j.end() && it->is_number_unsigned())
    return RRegistryValue::Dword(static_cast<uint32_t>(it->get<uint64_t>()));
  if (auto it = j.find("binary"); it != j.end() && it->is_string()) {
    auto bytes = FromHex(it->get<std::string>());
    if (!bytes) return std::nullopt;
    RRegistryValue v;
    v.kind = RRegistryValue::KIND_BINARY;
    v.bytes = *bytes;
    return v;
  }
  return std::nullopt;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored. With HOME=/home/u the result is
// /home/u/.config/quillon/registry.json; with neither variable set, the path is relative to the
// current folder.
std::string CRegistryStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') base = config;
  else if (const char* home = std::getenv("HOME")) base = std::string(home) + "/.config";
  else base = ".";
  return base + "/quillon/registry.json";
}

bool CRegistryStore::KeyExists(RRegistryRoot root, const std::u16string& key) const {
  json doc = Load(r_path);
  return FindKey(doc, root, key) != nullptr;
}

// An existing key returns true without writing the file.
bool CRegistryStore::CreateKey(RRegistryRoot root, const std::u16string& key) {
  json doc = Load(r_path);
  if (FindKey(doc, root, key)) return true;
  MakeKey(doc, root, key);
  return Save(r_path, doc);
}

std::optional<RRegistryValue> CRegistryStore::Read(RRegistryRoot root, const std::u16string& key,
                                                   const std::u16string& name) const {
  json doc = Load(r_path);
  json* keyObject = FindKey(doc, root, key);
  if (!keyObject) return std::nullopt;
  json* value = FindMember(*keyObject, Utf16ToUtf8(name));
  return value ? Decode(*value) : std::nullopt;
}

bool CRegistryStore::Write(RRegistryRoot root, const std::u16string& key, const std::u16string& name,
                           const RRegistryValue& value) {
  json doc = Load(r_path);
  json& keyObject = MakeKey(doc, root, key);
  std::string valueName = Utf16ToUtf8(name);
  // An existing member is overwritten in place, so its stored spelling of the name is kept.
  if (json* existing = FindMember(keyObject, valueName)) *existing = Encode(value);
  else keyObject[valueName] = Encode(value);
  return Save(r_path, doc);
}

namespace {
std::unique_ptr<CRegistryStore>& StoreSlot() {
  static std::unique_ptr<CRegistryStore> store;
  return store;
}
}  // namespace

CRegistryStore& RegistryStore() {
  auto& store = StoreSlot();
  if (!store) store = std::make_unique<CRegistryStore>(CRegistryStore::DefaultPath());
  return *store;
}

// Later RegistryStore calls return the new store; the file of the previous store is left
// untouched.
void RegistryStoreSetPath(const std::string& path) { StoreSlot() = std::make_unique<CRegistryStore>(path); }
