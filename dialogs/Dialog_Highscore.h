#pragma once
// The highscore table: ten ranks kept per game in the registry store, under
// "\Software\Quillon\Scores\" + game id, one encoded string per rank.
#include <cstdint>
#include <string>

struct RHighscoreEntry {
  std::u16string h_name;
  int32_t h_score = 0;
};

struct RHighscoreSettings {
  int h_background = -1;
  bool h_border = true;
  int h_backColor = 15793151;
  int h_newColor = 255;
  int h_otherColor = 0;
  std::u16string h_fontName = u"Times New Roman";
  int h_fontSize = 12;
  int h_fontStyle = 0;
  std::u16string h_caption = u"Top Ten Players";
  std::u16string h_nobody = u"<nobody>";
  std::u16string h_escape = u"press <Escape> to close";
};
RHighscoreSettings& HighscoreSettings();

// The stored form of one entry for game id g, and back. Decoding never
// fails: letters out of range and odd lengths give what they give.
std::u16string HighscoreEncode(const std::u16string& name, int32_t score, int32_t g);
RHighscoreEntry HighscoreDecode(const std::u16string& text, int32_t g);

// Ranks 1 ... 10; any other rank reads as (empty-name text, 0).
RHighscoreEntry HighscoreGet(int rank);
void HighscoreSet(int rank, const RHighscoreEntry& entry);
// The rank a score would take (1 ... 10), or 0 when it takes none.
int HighscorePlace(int32_t score);
void HighscoreInsert(const std::u16string& name, int32_t score);
void HighscoreClear();
// The highscore dialog; numb is a new score asking for a name.
void HighscoreShow(int32_t numb);

// The game whose table is used (the runner sets it at load).
void HighscoreSetGameId(int32_t id);

// Longest name that is stored; longer names are cut (the stored text of a
// rank stays within 512 characters).
constexpr size_t HIGHSCORE_NAME_LIMIT = 240;
