// Feeds arbitrary INI file content to the profile reader and writer: every
// operation must succeed or fail cleanly, and a written key must read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafiles/Ini_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quillon_fuzz_ini_" + std::to_string(getpid()) + ".ini";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CIniFile ini(path);
  ini.Read(u"section", u"key");
  ini.SectionExists(u"a");
  ini.DeleteKey(u"a", u"b");
  if (ini.Write(u"Section", u"Key", u"value") && ini.Read(u"section", u"key") != u"value") std::abort();
  ini.DeleteSection(u"s");
  unlink(path.c_str());
  return 0;
}
