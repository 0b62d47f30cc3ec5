#pragma once
// The texts the debug window shows: value formats, the lines of the
// information windows, and the instance under the mouse.
#include <cstdint>
#include <string>

struct RValue;

// A string as it is; a whole real in decimal; any other real in fixed notation
// with the fewest of 2, 4, 6 or 8 decimals that hold it, else 10 decimals (at
// most 10 significant digits).
std::u16string FormatDebugValue(const RValue& value);
// name + ":" padded with spaces to 20 characters, the value, CR LF.
std::u16string DebugLine(const std::u16string& name, const RValue& value);
// 32 underscores, CR LF.
std::u16string DebugSeparator();

// A built-in variable read through its getter with a fresh temporary instance
// (id 0, object 0, at (0, 0)); a real 0 when no such built-in is registered.
RValue DebugBuiltinValue(const std::u16string& name);

// The global values, then the global variables.
std::u16string DebugGlobalText();
// The variables of the first unmarked instance whose id is `id` or whose
// object is named `name`; "NO SUCH INSTANCE EXISTS" when there is none.
std::u16string DebugLocalText(int32_t id, const std::u16string& name);
// Id, object name and sprite name of every unmarked instance.
std::u16string DebugInstancesText();
// The id of the last unmarked instance that holds the mouse point (precise), or -1.
int32_t DebugMouseInstance();
