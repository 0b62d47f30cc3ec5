/*
 * One hook table for the whole process, built on first use.
 */
#include "script/Code_Outside.h"

ROutsideHooks& OutsideHooks() {
  static ROutsideHooks hooks;
  return hooks;
}
