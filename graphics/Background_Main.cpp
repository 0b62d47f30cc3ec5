#include "graphics/Background_Main.h"

CResourceMain<CBackground>& Backgrounds() {
  static CResourceMain<CBackground> table(u"__newbackground");
  return table;
}
