/*
 * Registers built-in variables, then functions, then constants.
 */
#include "script/Code_Init.h"

#include "script/Code_Constant.h"
#include "script/Code_Function.h"
#include "script/Code_Variable.h"

void CodeInitialize() {
  BuiltinVarsRegisterAll();
  FunctionsRegisterAll();
  ConstantsRegisterBuiltin();
}
