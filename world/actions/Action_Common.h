#pragma once
// What every action shares: how arguments are read (rounding halves to even,
// truth at 0.5), the relative rule, the comparison operators, calling an
// operation that another library registered, and the fixed messages.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "script/Code_Value.h"

class CInstance;

namespace actions {

// ---- arguments ----
double Real(const RValue& v);      // a string counts as 0
int32_t Int(const RValue& v);      // rounded, halves to even
bool Flag(const RValue& v);        // true from 0.5 up
std::u16string Text(const RValue& v);  // a real is written as a number

// ---- the relative rule ----
bool Relative();
// Adds self's position when the call is relative.
void RelPoint(const CInstance* self, double& x, double& y);
// current + value when relative, else value.
double RelValue(double current, double value);

// Comparison operator of the if-actions: 1 smaller, 2 larger, other equal.
bool Compare(double left, double right, int32_t op);

// A real as the drawing and message actions write it: whole numbers as
// integers, anything else in fixed notation with two decimals.
std::u16string NumberText(double v);

// ---- operations of other libraries ----
// Calls the registered function of that name with self and other. False, with
// nothing done, when no library has registered it (yet): the caller then
// behaves as that facility would when it is missing.
bool CallNamed(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args,
               RValue* result = nullptr);
// Whether a function of that name is registered.
bool HasNamed(const char* name);

// A non-fatal message with the place of the running action.
void Report(const char* message);
void Report(const std::u16string& message);

// Shows a dialog through the function that offers it (as CallNamed) and then
// clears the input, so the keys and buttons that closed it do not reach the
// game. Without that function nothing is shown and the input is left alone.
bool Dialog(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args,
            RValue* result = nullptr);

}  // namespace actions
