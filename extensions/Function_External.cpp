// Script functions over native calls: external_define and its fixed forms,
// external_call and its fixed forms, external_free.
#include <utility>

#include "datafiles/File_Secure.h"
#include "extensions/Extension_Main.h"
#include "extensions/Support_DLL.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {

// Every script function here calls this first; in secure mode it reports the error and nothing
// else is done.
bool Refused() {
  if (!SecureMode()) return false;
  ReportError("In secure mode you cannot use DLLs");
  return true;
}

// A kind that rounds to 1 means string, and any other value means real.
int32_t Kind(const RValue& v) { return RoundToInt(v.val) == 1 ? EXTERNAL_STRING : EXTERNAL_REAL; }

void Define(const RValue* a, int32_t calltype, int32_t restype, const int32_t* types, int32_t n, RValue& r) {
  // a[0] is the library and a[1] the function name. The id is returned even when it is -1.
  int32_t id = ExternalDefine(a[0].Text(), a[1].Text(), calltype, restype, types, n);
  if (id < 0) ReportError("Error defining an external function.");
  r.SetReal(id);
}

void FExternalDefine(CInstance*, CInstance*, int argc, RValue* a, RValue& r) {
  if (Refused()) return;
  // a[4] is read only once argc is above 4, and argc must then equal five plus that count. For
  // example, external_define("x.dll", "f", 0, 1, 2, 0, 0) has argc 7 and a count of 2, so 2 + 5 =
  // 7 is accepted.
  if (argc <= 4 || argc != RoundToInt(a[4].val) + 5) {
    ReportError("Wrong number of arguments to external_define()");
    return;
  }
  int32_t n = RoundToInt(a[4].val);
  if (n < 0 || n > EXTERNAL_MAX_ARGUMENTS) {
    ReportError("DLL functions can have at most 16 arguments");
    return;
  }
  int32_t types[EXTERNAL_MAX_ARGUMENTS] = {};
  for (int32_t i = 0; i < n; ++i) {
    types[i] = Kind(a[5 + i]);
    if (n > 4 && types[i] == EXTERNAL_STRING) {
      ReportError("DLL functions with more than 4 arguments cannot have string arguments");
      return;
    }
  }
  // The rounded call type in a[2] is passed on unchanged.
  Define(a, RoundToInt(a[2].val), Kind(a[3]), types, n, r);
}

// external_define0 ... external_define4: dll, name, the argument kinds, the result kind.
template <int N>
void FExternalDefineTyped(CInstance*, CInstance*, int, RValue* a, RValue& r) {
  if (Refused()) return;
  // N + 1 keeps the array non-empty when N is 0. The argument kinds are a[2] to a[N + 1], and the
  // result kind is a[2 + N].
  int32_t types[N + 1] = {};
  for (int i = 0; i < N; ++i) types[i] = Kind(a[2 + i]);
  Define(a, EXTERNAL_CDECL, Kind(a[2 + N]), types, N, r);
}

// external_define5 ... external_define8: dll, name, the result kind; reals only.
template <int N>
void FExternalDefineReals(CInstance*, CInstance*, int, RValue* a, RValue& r) {
  if (Refused()) return;
  // The types stay zero, and ExternalDefine turns every type other than EXTERNAL_STRING into
  // EXTERNAL_REAL.
  int32_t types[N] = {};
  Define(a, EXTERNAL_CDECL, Kind(a[2]), types, N, r);
}

void FExternalCall(CInstance*, CInstance*, int argc, RValue* a, RValue& r) {
  if (Refused() || argc < 1) return;
  // a[0] is the definition id and the rest are its arguments; ExternalCall yields 0 unless their
  // count matches the definition.
  ExternalCall(RoundToInt(a[0].val), argc - 1, a + 1, r);
}

void FExternalFree(CInstance*, CInstance*, int, RValue* a, RValue&) {
  if (Refused()) return;
  ExternalFree(a[0].Text());
}

template <int... N>
void RegisterTyped(std::integer_sequence<int, N...>) {
  (FunctionRegister(u"external_define" + std::u16string(1, char16_t(u'0' + N)), FExternalDefineTyped<N>, N + 3), ...);
}
template <int... N>
void RegisterReals(std::integer_sequence<int, N...>) {
  (FunctionRegister(u"external_define" + std::u16string(1, char16_t(u'5' + N)), FExternalDefineReals<N + 5>, 3), ...);
}

}  // namespace

void RegisterExtensionFunctions() {
  ExtensionsInstallHooks();
  // Registered with -1 because the argument count is checked inside FExternalDefine itself.
  FunctionRegister(u"external_define", FExternalDefine, -1);
  // Registers external_define0 to external_define4, with N + 3 arguments for N from 0 to 4.
  RegisterTyped(std::make_integer_sequence<int, 5>());
  // The digit '5' + N for N from 0 to 3 gives external_define5 to external_define8, each with 3
  // arguments, bound to FExternalDefineReals<5> to <8>.
  RegisterReals(std::make_integer_sequence<int, 4>());
  FunctionRegister(u"external_call", FExternalCall, -1);
  for (int n = 0; n <= 8; ++n)
    FunctionRegister(u"external_call" + std::u16string(1, char16_t(u'0' + n)), FExternalCall, n + 1);
  FunctionRegister(u"external_free", FExternalFree, 1);
}
