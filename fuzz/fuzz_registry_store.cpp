// Arbitrary bytes as the registry store file: reads give a value or nothing,
// and a write afterwards always leaves a store that reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafiles/Registry_Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quillon_fuzz_registry_" + std::to_string(getpid()) + ".json";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CRegistryStore store(path);
  store.KeyExists(ROOT_CURRENT_USER, u"Software\\Quillon\\1");
  store.Read(ROOT_CURRENT_USER, u"Software\\Quillon\\1", u"name");
  store.Read(ROOT_USERS, u"a", u"b");
  if (store.Write(ROOT_CURRENT_USER, u"Software\\Quillon\\1", u"Name", RRegistryValue::Real(2.5))) {
    auto back = store.Read(ROOT_CURRENT_USER, u"software\\quillon\\1", u"name");
    if (!back || back->AsReal() != 2.5) std::abort();
  }
  unlink(path.c_str());
  return 0;
}
