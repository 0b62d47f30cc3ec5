// An extension package as the game data stores it, taken through what loading does
// with it short of writing files and loading libraries: its functions indexed by
// name and id, its script files split into their #define sections.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "extensions/Extension_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CInflateBudget budget(64 << 20);
  CStream str(data, size);
  std::vector<CExtensionPackage> packages(1);
  try {
    if (!packages[0].LoadFromStream(str)) return 0;
  } catch (const EStreamRead&) {
    return 0;
  } catch (const EStreamDecompress&) {
    return 0;
  }
  for (CExtensionFile& f : packages[0].s_includes)
    for (CExtensionFunction& fn : f.s_functions) fn.Normalise();
  ExtensionsAdopt(std::move(packages));
  ExtensionsExtract("");  // no folder: nothing is written, script files are still split
  for (const CExtensionFile& f : ExtensionPackages()[0].s_includes)
    for (const CExtensionFunction& fn : f.s_functions) {
      int32_t id = ExtensionFind(fn.s_name);
      if (id >= 0 && ExtensionArgCount(id) == -100) __builtin_trap();  // found names have an entry
      ExtensionName(fn.s_id);
    }
  ExtensionsClear();
  return 0;
}
