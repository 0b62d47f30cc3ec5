/*
 * Loads native libraries and calls their functions through libffi. ExternalDefine finds or loads a
 * library by its case-folded name, resolves the entry point, prepares an ffi_cif and appends an
 * RDefinition, whose index becomes the returned id. ExternalCall converts script values to doubles
 * or UTF-8 strings as the definition says, makes the call and converts the result back. Freeing a
 * library clears the handle in the matching definitions, so their calls yield 0. Definitions are
 * only ever appended, so ids stay stable. Names without a folder are tried in each search folder,
 * starting from ".".
 */
#include "extensions/Support_DLL.h"

#include <ffi.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "data/Data_Text.h"
#include "platform/Platform_Library.h"
#include "platform/Platform_Path.h"

namespace {

// A definition with its prepared call description. Held by pointer: the
// description points into its own record.
struct RDefinition {
  RExternalFunction f;
  ffi_cif cif{};
  // The prepared cif refers to this array, which has one slot per argument.
  std::array<ffi_type*, EXTERNAL_MAX_ARGUMENTS> types{};
};

struct RLibrary {
  std::u16string key;  // the name as given, folded
  // Set to null by a free; the entry stays, and a later definition reloads the library into it.
  void* handle = nullptr;
};

std::vector<std::unique_ptr<RDefinition>>& Definitions() {
  static std::vector<std::unique_ptr<RDefinition>> list;
  return list;
}
std::vector<RLibrary>& Libraries() {
  static std::vector<RLibrary> list;
  return list;
}
std::vector<std::string>& SearchFolders() {
  static std::vector<std::string> folders{"."};
  return folders;
}

// Library names compare ignoring case, as the file names of the system games
// were written for did.
std::u16string Fold(const std::u16string& s) {
  std::u16string r = s;
  for (char16_t& c : r)
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 32);
  return r;
}

bool EndsWithDll(const std::u16string& name) {
  // A name of ".dll" alone is not counted.
  return name.size() > 4 && Fold(name.substr(name.size() - 4)) == u".dll";
}

// The names a game's library name may stand for, most literal first.
std::vector<std::u16string> NameVariants(const std::u16string& dll) {
  // For "sub\\Foo.dll" the names are "sub\\Foo.dll", "sub\\Foo.so" and "sub\\libFoo.so", with
  // "lib" placed after the last separator.
  std::vector<std::u16string> names{dll};
  if (EndsWithDll(dll)) {
    std::u16string stem = dll.substr(0, dll.size() - 4);
    size_t cut = stem.find_last_of(u"/\\");
    size_t base = cut == std::u16string::npos ? 0 : cut + 1;
    names.push_back(stem + u".so");
    names.push_back(stem.substr(0, base) + u"lib" + stem.substr(base) + u".so");
  }
  return names;
}

void* Load(const std::u16string& dll) {
  if (dll.empty() || dll.find(u'\0') != std::u16string::npos) return nullptr;
  for (const std::u16string& name : NameVariants(dll)) {
    // A name with a folder is opened only at its game-relative path and is never searched for.
    if (PathHasFolder(name)) {
      std::string path = PathFromGame(name);
      // dlopen takes a name without "/" as a search name; keep it a path.
      if (path.find('/') == std::string::npos) path = "./" + path;
      if (void* h = LibraryOpen(path)) return h;
      continue;
    }
    for (const std::string& folder : SearchFolders()) {
      if (folder.empty()) continue;
      std::string path = PathFromGame(Utf8ToUtf16(folder) + u"/" + name);
      if (path.find('/') == std::string::npos) path = "./" + path;
      std::error_code ec;
      // Only files that exist as regular files are opened from the search folders.
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      if (void* h = LibraryOpen(path)) return h;
    }
    // Last of all, the bare name goes to the system loader's own search.
    if (void* h = LibraryOpen(Utf16ToUtf8(name))) return h;
  }
  return nullptr;
}

RLibrary* FindLibrary(const std::u16string& key) {
  for (RLibrary& l : Libraries())
    if (l.key == key) return &l;
  return nullptr;
}

}  // namespace

int32_t ExternalDefine(const std::u16string& dll, const std::u16string& name, int32_t calltype, int32_t restype,
                       const int32_t* argtypes, int32_t argnumb) {
  if (argnumb < 0 || argnumb > EXTERNAL_MAX_ARGUMENTS) return -1;
  auto def = std::make_unique<RDefinition>();
  RExternalFunction& f = def->f;
  for (int32_t i = 0; i < argnumb; ++i) {
    f.argtype[i] = argtypes[i] == EXTERNAL_STRING ? EXTERNAL_STRING : EXTERNAL_REAL;
    // A string argument with more than 4 arguments fails before any library is loaded.
    if (argnumb > 4 && f.argtype[i] == EXTERNAL_STRING) return -1;
  }
  const std::u16string key = Fold(dll);
  RLibrary* lib = FindLibrary(key);
  // A library entry that was freed gets a new handle instead of a new entry.
  if (!lib || !lib->handle) {
    void* h = Load(dll);
    if (!h) return -1;
    if (!lib) lib = &Libraries().emplace_back(RLibrary{key, nullptr});
    lib->handle = h;
  }
  // The library stays loaded when the entry point is missing, so a later
  // definition or external_free finds it.
  void* addr = LibrarySymbol(lib->handle, Utf16ToUtf8(name));
  if (!addr) return -1;

  f.dll_name = dll;
  f.dll_handle = lib->handle;
  f.function_name = name;
  f.function_addr = addr;
  f.calltype = calltype;
  f.argnumb = argnumb;
  f.resulttype = restype == EXTERNAL_STRING ? EXTERNAL_STRING : EXTERNAL_REAL;
  for (int32_t i = 0; i < argnumb; ++i)
    def->types[i] = f.argtype[i] == EXTERNAL_STRING ? &ffi_type_pointer : &ffi_type_double;
  ffi_type* rtype = f.resulttype == EXTERNAL_STRING ? &ffi_type_pointer : &ffi_type_double;
  // If preparation fails, the library stays loaded and the definition is discarded.
  if (ffi_prep_cif(&def->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argnumb), rtype, def->types.data()) != FFI_OK)
    return -1;
  Definitions().push_back(std::move(def));
  return static_cast<int32_t>(Definitions().size() - 1);
}

void ExternalCall(int32_t id, int argc, const RValue* args, RValue& result) {
  result.SetReal(0);
  // An unknown id leaves the result at 0.
  if (id < 0 || id >= ExternalCount()) return;
  RDefinition& def = *Definitions()[id];
  const RExternalFunction& f = def.f;
  // The argument count must match exactly, and a freed library leaves the result at 0.
  if (argc != f.argnumb || !f.dll_handle || !f.function_addr) return;

  std::array<double, EXTERNAL_MAX_ARGUMENTS> reals{};
  // texts keeps the UTF-8 copies alive until the call returns. Each values slot holds the address
  // of the argument, which for a string is the address of its char pointer.
  std::array<std::string, EXTERNAL_MAX_ARGUMENTS> texts;
  std::array<const char*, EXTERNAL_MAX_ARGUMENTS> pointers{};
  std::array<void*, EXTERNAL_MAX_ARGUMENTS> values{};
  for (int i = 0; i < argc; ++i) {
    // The definition decides the native kind, whatever the value holds.
    if (f.argtype[i] == EXTERNAL_STRING) {
      texts[i] = Utf16ToUtf8(args[i].Text());
      pointers[i] = texts[i].c_str();
      values[i] = &pointers[i];
    } else {
      reals[i] = args[i].val;
      values[i] = &reals[i];
    }
  }
  // The union is sized for libffi's return word and read as the real or pointer that the
  // definition names.
  union {
    ffi_arg word;
    double real;
    void* pointer;
  } returned{};
  ffi_call(&def.cif, FFI_FN(f.function_addr), &returned, values.data());
  if (f.resulttype == EXTERNAL_STRING) {
    const char* text = static_cast<const char*>(returned.pointer);
    // The returned text is copied and a null pointer gives an empty string; the native memory is
    // not released here.
    result.SetString(text ? TextFromFileBytes(std::string_view(text, std::strlen(text))) : std::u16string());
  } else {
    result.SetReal(returned.real);
  }
}

void ExternalFree(const std::u16string& dll) {
  RLibrary* lib = FindLibrary(Fold(dll));
  if (!lib || !lib->handle) return;
  void* handle = lib->handle;
  lib->handle = nullptr;
  for (auto& def : Definitions())
    if (def->f.dll_handle == handle && Fold(def->f.dll_name) == lib->key) def->f.dll_handle = nullptr;
  LibraryClose(handle);
}

void ExternalFreeAll() {
  // Every definition loses its handle. The library entries stay with null handles, so a later
  // definition loads the library again.
  for (auto& def : Definitions()) def->f.dll_handle = nullptr;
  for (RLibrary& l : Libraries()) {
    LibraryClose(l.handle);
    l.handle = nullptr;
  }
}

const RExternalFunction* ExternalDefinition(int32_t id) {
  if (id < 0 || id >= ExternalCount()) return nullptr;
  return &Definitions()[id]->f;
}

int32_t ExternalCount() { return static_cast<int32_t>(Definitions().size()); }

// This replaces the whole list, including the default "."; Load skips empty entries.
void ExternalSetSearchFolders(std::vector<std::string> folders) { SearchFolders() = std::move(folders); }
