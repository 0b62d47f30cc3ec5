// Reads arbitrary bytes as a text file with every reading function; each
// call must make progress or report the end, never loop or crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafiles/File_Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quillon_fuzz_text_" + std::to_string(getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CTextFile file;
  if (!file.OpenRead(path)) return 0;
  std::u16string text;
  double value;
  // Each round consumes at least the rest of a line, so size + 1 rounds reach the end.
  for (size_t round = 0; round <= size + 1 && !file.AtEof(); ++round) {
    file.ReadReal(value);
    file.AtEoln();
    file.ReadString(text);
    file.ReadLn();
  }
  if (!file.AtEof()) std::abort();
  file.Close();
  unlink(path.c_str());
  return 0;
}
