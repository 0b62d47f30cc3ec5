// Feeds arbitrary file content to the debug window's watch list: loading
// must take every line without failing, and the saved list must load back
// with as many watches.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/Data_Text.h"
#include "debug/Debug_Watch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quillon_fuzz_watch_" + std::to_string(getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::u16string name = Utf8ToUtf16(path);
  CDebugWatches watches;
  if (!watches.Load(name)) std::abort();
  watches.Delete(1);
  watches.Change(watches.RowCount() - 1, u"x");
  if (!watches.Save(name)) std::abort();
  CDebugWatches again;
  if (!again.Load(name) || again.Count() != watches.Count()) std::abort();
  unlink(path.c_str());
  return 0;
}
