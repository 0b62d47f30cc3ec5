#pragma once
// Files that games open by number: 32 binary slots (1 ... 32) and 33 text
// slots (0 for the single-file functions, 1 ... 32 by number).
#include <cstdint>
#include <cstdio>
#include <string>

class CBinaryFile {
 public:
  ~CBinaryFile() { Close(); }
  bool InUse() const { return b_fd >= 0; }
  // mode 0 read only, 1 write only, other read and write; a missing file is created.
  bool Open(const std::string& path, int mode);
  bool Close();
  bool Rewrite();
  bool Size(int64_t& size) const;
  bool Position(int64_t& position) const;
  bool Seek(int64_t position);
  bool ReadByte(uint8_t& byte);
  bool WriteByte(uint8_t byte);

 private:
  int b_fd = -1;
};

enum RTextState { TEXT_CLOSED = 0, TEXT_READ = 1, TEXT_WRITE = 2 };

// The longest line a text file read takes at once (bytes).
inline constexpr size_t kTextLineLimit = size_t(16) << 20;

class CTextFile {
 public:
  ~CTextFile() { Close(); }
  RTextState State() const { return t_state; }
  bool OpenRead(const std::string& path);
  bool OpenWrite(const std::string& path, bool append);
  bool Close();

  bool AtEof();
  // At a line end (CR, or LF of a file written elsewhere) or at the end of the file.
  bool AtEoln();
  // The rest of the line without its end; the line end stays unread.
  bool ReadString(std::u16string& text);
  // The lenient number scan; false on an input failure, with `value` read so far.
  bool ReadReal(double& value);
  bool ReadLn();
  bool WriteString(const std::u16string& text);
  bool WriteReal(double x);
  bool WriteLn();

 private:
  // Reading goes through a small buffer so that two bytes can be looked at.
  int Peek(size_t ahead = 0);
  int Get();
  bool Failed() const { return t_file && std::ferror(t_file); }

  RTextState t_state = TEXT_CLOSED;
  std::FILE* t_file = nullptr;
  std::string t_buffer;
  size_t t_pos = 0;
};

constexpr int FILE_SLOTS = 32;
// Slot n (1 ... 32); nullptr outside that range.
CBinaryFile* BinaryFileSlot(int n);
CTextFile* TextFileSlot(int n);  // 0 ... 32
void FileTablesReset();
