// quillon-eval: runs script-language files headless. Each -s file becomes a
// script named after the file; MAIN (or -e CODE) runs as a program with a
// temporary instance as self and other. Errors go to stderr as the error
// channel composes them; the exit status is 1 when any was shown.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/Data_LineEnds.h"
#include "data/Data_Text.h"
#include "platform/Platform_Signal.h"
#include "platform/Platform_Versions.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "script/Code_World.h"
#include "world/Instance_Class.h"

namespace {

const char* kUsage =
    "usage: quillon-eval [-s FILE.qls]... [--uninitialized-as-zero] [--script-argument-check] (MAIN.qls | -e CODE)\n"
    "       quillon-eval --help | --version\n"
    "Runs MAIN.qls (or CODE) headless, with each -s FILE.qls as a script named after\n"
    "the file. show_debug_message writes to stdout, errors go to stderr.\n"
    "exit status: 0 no error shown, 1 an error was shown or a file could not be read,\n"
    "             2 wrong command line\n";

// Prints the problem and the usage text to stderr and returns 2, the exit status for a wrong
// command line, so each caller in main can return the result directly.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "quillon-eval: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// ReadText sets errno to zero before it starts, so a stream that failed without setting errno
// would print a message built from nothing; in that case the ENOENT text is reported instead.
int CannotRead(const std::string& path) {
  std::fprintf(stderr, "quillon-eval: cannot read %s: %s\n", path.c_str(), std::strerror(errno ? errno : ENOENT));
  return 1;
}

// Game code carries carriage return + line feed line breaks; files written
// with bare line feeds get the same breaks, so that messages show one line.
std::u16string WithGameLineBreaks(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A carriage return is added only before a line feed that lacks one, so "a\r\nb" stays as it
    // is and "a\nb" becomes "a\r\nb". The reserve above allows one added break for every 16 units.
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

// Clears errno first, so CannotRead sees only what this read set. A directory is refused with
// EISDIR before any opening is tried. The bytes are taken as UTF-8, and the text is only written
// on success.
bool ReadText(const std::string& path, std::u16string& text) {
  errno = 0;
  if (std::filesystem::is_directory(path)) {
    errno = EISDIR;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text = WithGameLineBreaks(Utf8ToUtf16(bytes));
  return true;
}

// The room of the run: only the temporary instance.
class CEvalWorld : public CCodeWorld {
 public:
  // Holds the instance without owning it. In main, the world is unset through CodeWorldSet before
  // the instance and the world leave scope.
  explicit CEvalWorld(CInstance* instance) : w_instance(instance) {}
  int32_t InstanceCount() override { return 1; }
  CInstance* InstanceAt(int32_t position) override { return position == 0 ? w_instance : nullptr; }
  // Only the temporary instance's id is found. The object queries always report no instances, so
  // code asking for the instances of an object finds none.
  CInstance* InstanceFind(int32_t id) override { return id == w_instance->i_id ? w_instance : nullptr; }
  int32_t ObjectInstanceCount(int32_t) override { return 0; }
  CInstance* ObjectInstanceAt(int32_t, int32_t) override { return nullptr; }

 private:
  CInstance* w_instance;
};

// Installed as the error dialog hook. It writes each message with the platform's line ends and
// flushes at once, and it returns false for every message.
bool ShowOnStderr(const std::u16string& message, bool allowignore) {
  std::fprintf(stderr, "%s\n", TextWithPlatformLineEnds(message).c_str());
  std::fflush(stderr);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scripts;
  std::string mainfile, code;
  bool have_code = false;
  // Argument checking is off unless --script-argument-check is given. Options act in command-line
  // order, so flags may also follow the program.
  RCodeSettings& settings = CodeSettings();
  settings.ScriptArgumentCheck = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-s") {
      // The pre-increment consumes the next argument as the file, so a trailing -s is a usage
      // error rather than an out-of-range read.
      if (++i >= argc) return Usage("-s needs a file");
      scripts.push_back(argv[i]);
    } else if (a == "-e") {
      if (++i >= argc) return Usage("-e needs code");
      // -e and a main file exclude each other, and so does a second -e.
      if (have_code || !mainfile.empty()) return Usage("give one program only");
      code = argv[i];
      have_code = true;
    } else if (a == "--uninitialized-as-zero") {
      settings.UninitializedAsZero = true;
    } else if (a == "--script-argument-check") {
      settings.ScriptArgumentCheck = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::fputs(VersionText("quillon-eval").c_str(), stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      if (have_code || !mainfile.empty()) return Usage("give one program only");
      mainfile = a;
    }
  }
  if (!have_code && mainfile.empty()) return Usage("no program given");

  std::u16string maintext;
  // Code from -e gets the same line-break treatment as files, so error positions are counted the
  // same way.
  if (have_code) maintext = WithGameLineBreaks(Utf8ToUtf16(code));
  else if (!ReadText(mainfile, maintext)) return CannotRead(mainfile);

  // The main text is read before any initialisation, so a missing file fails early. The error hook
  // is set before scripts compile, so script errors also reach stderr.
  SignalsInstall();
  CodeInitialize();
  ErrorHooks().h_dialog = ShowOnStderr;
  for (const std::string& path : scripts) {
    auto script = std::make_unique<CScript>();
    if (!ReadText(path, script->s_text)) return CannotRead(path);
    // Each script is named after its file stem: "lib/move.qls" becomes the script "move".
    ScriptAdd(Utf8ToUtf16(std::filesystem::path(path).stem().string()), std::move(script));
  }
  // If any script fails to compile, the run ends with status 1 before the program is compiled.
  if (!ScriptsCompileAll()) return 1;

  CCode program;
  program.Create(maintext, false);
  if (!program.Compile()) {
    // The prefix ends in a carriage return, so it becomes the first line of the composed error
    // text.
    const char16_t* what = have_code ? u"COMPILATION ERROR in string to be executed\r"
                                     : u"COMPILATION ERROR in file to be executed\r";
    ErrorShow(what + ErrorMessage(), false);
    return 1;
  }
  // One temporary instance serves as both self and other. The world is set only for the time of
  // the run.
  CInstance self;
  self.i_id = 100000;
  CEvalWorld world(&self);
  CodeWorldSet(&world);
  RValue result;
  ExecuteCodeReport(&self, &self, &program, result);
  std::fflush(stdout);
  CodeWorldSet(nullptr);
  // Ended from outside: the output is out, and the parent learns why it ended.
  SignalEndIfPending();
  return ErrorShownCount() > 0 ? 1 : 0;
}
