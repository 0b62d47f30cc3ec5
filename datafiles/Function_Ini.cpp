// Script functions over the one open INI file.
#include <unistd.h>

#include <memory>

#include "datafiles/File_Support.h"
#include "datafiles/Ini_File.h"
#include "platform/Platform_Path.h"
#include "script/Function_Handler.h"

namespace {
// The open INI file; null until ini_open, and again after ini_close or IniReset.
std::unique_ptr<CIniFile> g_ini;

// Reports the message and returns null when no INI file is open, so the caller skips its work.
CIniFile* IniFor(const char* message) {
  if (!g_ini) ReportError(message);
  return g_ini.get();
}
CIniFile* IniForReading() { return IniFor("Trying to read from undefined INI file"); }
CIniFile* IniForWriting() { return IniFor("Trying to write to undefined INI file"); }
CIniFile* IniForChanging() { return IniFor("Trying to change undefined INI file"); }

// If getcwd fails, e.g. because the path is longer than 4096 bytes, the path is built on "."
// instead.
std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

constexpr auto Reg = FunctionRegisterAscii;
}  // namespace

void IniReset() { g_ini.reset(); }

void RegisterIniFunctions() {
  // A name with a folder part is refused and leaves any open file as it was; otherwise the new
  // file replaces the open one.
  Reg("ini_open", QL_HANDLER {
    if (PathHasFolder(a[0].Text()))
      return ReportError("INI files must be located in the same directory as the program");
    // The folder is fixed now: the INI file stays the same when the current folder changes.
    g_ini = std::make_unique<CIniFile>(CurrentFolder() + "/" + PathFromGame(a[0].Text()));
  }, 1);
  Reg("ini_close", QL_HANDLER { g_ini.reset(); }, 0);
  // Set to an empty string first so that the call still returns a string when no file is open.
  Reg("ini_read_string", QL_HANDLER {
    r.SetString(std::u16string());
    if (auto* ini = IniForReading()) r.SetString(ini->Read(a[0].Text(), a[1].Text()).value_or(a[2].Text()));
  }, 3);
  // The default goes through IniRealText and IniTextToReal, the same conversion a stored value
  // gets. With no file open the result is left unset.
  Reg("ini_read_real", QL_HANDLER {
    if (auto* ini = IniForReading())
      r.SetReal(IniTextToReal(ini->Read(a[0].Text(), a[1].Text()).value_or(IniRealText(a[2].val))));
  }, 3);
  Reg("ini_write_string", QL_HANDLER {
    if (auto* ini = IniForWriting()) ini->Write(a[0].Text(), a[1].Text(), a[2].Text());
  }, 3);
  Reg("ini_write_real", QL_HANDLER {
    if (auto* ini = IniForWriting()) ini->Write(a[0].Text(), a[1].Text(), IniRealText(a[2].val));
  }, 3);
  Reg("ini_key_exists", QL_HANDLER {
    if (auto* ini = IniForReading()) r.SetReal(ini->KeyExists(a[0].Text(), a[1].Text()) ? 1 : 0);
  }, 2);
  Reg("ini_section_exists", QL_HANDLER {
    if (auto* ini = IniForReading()) r.SetReal(ini->SectionExists(a[0].Text()) ? 1 : 0);
  }, 1);
  Reg("ini_key_delete", QL_HANDLER { if (auto* ini = IniForChanging()) ini->DeleteKey(a[0].Text(), a[1].Text()); }, 2);
  Reg("ini_section_delete", QL_HANDLER { if (auto* ini = IniForChanging()) ini->DeleteSection(a[0].Text()); }, 1);
}
