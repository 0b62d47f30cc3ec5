// Feeds arbitrary bytes to each stored record reader directly, past the compressed
// framing that keeps most mutations of whole blocks from reaching them.
#include <cstddef>
#include <cstdint>

#include "runner/Run_GameData.h"
#include "data/BM32_BMP.h"

namespace {

template <class T>
void ReadAndRewrite(CStream& str) {
  T record;
  if (!record.LoadFromStream(str)) return;
  // What was read must write back and read again to the same bytes.
  CStream out;
  record.SaveToStream(out);
  out.SetPosition(0);
  T again;
  if (!again.LoadFromStream(out)) __builtin_trap();
  CStream twice;
  again.SaveToStream(twice);
  if (!(twice == out)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CInflateBudget budget(64 << 20);
  CStream str(data + 1, size - 1);
  try {
    switch (data[0] % 14) {
      case 0: ReadAndRewrite<CSound>(str); break;
      case 1: ReadAndRewrite<CSprite>(str); break;
      case 2: ReadAndRewrite<CBackground>(str); break;
      case 3: ReadAndRewrite<CPath>(str); break;
      case 4: ReadAndRewrite<CScript>(str); break;
      case 5: ReadAndRewrite<CFont>(str); break;
      case 6: ReadAndRewrite<CTimeLine>(str); break;
      case 7: ReadAndRewrite<CTrigger>(str); break;
      case 8: ReadAndRewrite<CObject>(str); break;
      case 9: ReadAndRewrite<CRoom>(str); break;
      case 10: ReadAndRewrite<CDataFile>(str); break;
      case 11: ReadAndRewrite<CExtensionPackage>(str); break;
      case 12: {
        TBitmap32 bm;
        BitmapFromBMP(data + 1, size - 1, bm);
        break;
      }
      default: {
        CGameData game;
        game.ReadContent(str);
        break;
      }
    }
  } catch (const EStreamRead&) {
  } catch (const EStreamDecompress&) {
  }
  return 0;
}
