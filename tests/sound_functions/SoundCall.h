#pragma once
// Calls registered built-ins the way the interpreter does, collects the
// messages they report, and builds sounds for the sound table.
#include <initializer_list>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "script/Code_Value.h"

RValue Call(const char* name, const std::vector<RValue>& args);
// Messages reported since the last call of TakeMessages.
std::vector<std::string> TakeMessages();
inline RValue S(const std::string& text) { return RValue(Utf8ToUtf16(text)); }
inline std::string Text(const RValue& v) { return Utf16ToUtf8(v.Text()); }

// A 16-bit mono WAV file of a 440 Hz tone.
std::vector<uint8_t> MakeWav(double seconds, int rate = 22050);
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
// Appends a sound of that kind holding the bytes; returns its index.
double AddSound(const std::string& name, int kind, const std::vector<uint8_t>& bytes, bool preload = true);
// Renders the loopback mix for a while, updating the layer as the main loop does.
void Render(double seconds);
