/*
 * Holds the game's one font table, made on first call and shared after.
 */
#include "graphics/Font_Main.h"

CResourceMain<CFont>& Fonts() {
  static CResourceMain<CFont> table(u"__newfont");
  return table;
}
