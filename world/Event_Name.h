#pragma once
// Readable names of events and keys, for error messages.
#include <cstdint>
#include <string>

std::u16string EventName(int32_t type, int32_t subtype);
std::u16string KeyName(int32_t code);
std::u16string MouseEventName(int32_t subtype);
std::u16string OtherEventName(int32_t subtype);
