#pragma once
// The game settings that change how script code behaves. The loader copies
// them from the game's settings record; the defaults are those of a new game.
struct RCodeSettings {
  bool DisplayErrors = true;
  bool WriteErrors = false;
  bool AbortOnError = false;
  bool UninitializedAsZero = false;
  bool ScriptArgumentCheck = true;
};

inline RCodeSettings g_code_settings;
inline RCodeSettings& CodeSettings() { return g_code_settings; }
