#pragma once
// The reader and writer of each resource kind's files. A reader fills a resource from
// its JSON object `j` (found at project path `rel`); a writer returns that JSON and
// writes the files it references next to it. Every field a record stores can be
// given; what is not given keeps the value of the resource class's Clear.
#include "tools/pack/Pack_Project.h"

namespace fs = std::filesystem;


void BuildSound(CBuild& b, const fs::path& rel, CJsonObject& j, CSound& snd);
TJson UnpackSound(CUnpack& u, const std::string& rel, const std::string& stem, const CSound& snd);

void BuildSprite(CBuild& b, const fs::path& rel, CJsonObject& j, CSprite& spr);
TJson UnpackSprite(CUnpack& u, const std::string& rel, const std::string& stem, const CSprite& spr);

void BuildBackground(CBuild& b, const fs::path& rel, CJsonObject& j, CBackground& back);
TJson UnpackBackground(CUnpack& u, const std::string& rel, const std::string& stem, const CBackground& back);

void BuildPath(CBuild& b, const fs::path& rel, CJsonObject& j, CPath& path);
TJson UnpackPath(CUnpack& u, const std::string& rel, const std::string& stem, const CPath& path);

void BuildFont(CBuild& b, const fs::path& rel, CJsonObject& j, CFont& font);
TJson UnpackFont(CUnpack& u, const std::string& rel, const std::string& stem, const CFont& font);

void BuildTimeLine(CBuild& b, const fs::path& rel, CJsonObject& j, CTimeLine& tl);
TJson UnpackTimeLine(CUnpack& u, const std::string& rel, const std::string& stem, const CTimeLine& tl);

void BuildObject(CBuild& b, const fs::path& rel, CJsonObject& j, CObject& obj);
TJson UnpackObject(CUnpack& u, const std::string& rel, const std::string& stem, const CObject& obj);

void BuildRoom(CBuild& b, const fs::path& rel, CJsonObject& j, CRoom& room);
TJson UnpackRoom(CUnpack& u, const std::string& rel, const std::string& stem, const CRoom& room);

void BuildTrigger(CBuild& b, const fs::path& rel, CJsonObject& j, CTrigger& trig);
TJson UnpackTrigger(CUnpack& u, const std::string& rel, const std::string& stem, const CTrigger& trig);

// The game settings (settings.json), with their pictures.
void BuildSettings(CBuild& b, const fs::path& rel, CJsonObject& j, RGameSettings& s);
TJson UnpackSettings(CUnpack& u, const std::string& rel, const RGameSettings& s);

// The game information (inside game.json) and its rich text file.
void BuildGameInfo(CBuild& b, const fs::path& rel, CJsonObject& j, RGameInfo& info);
TJson UnpackGameInfo(CUnpack& u, const std::string& rel, const RGameInfo& info);

// One extension package (extensions/<stem>.json) with its files in extensions/<stem>/.
void BuildExtension(CBuild& b, const fs::path& rel, CJsonObject& j, CExtensionPackage& pkg);
TJson UnpackExtension(CUnpack& u, const std::string& rel, const std::string& stem, const CExtensionPackage& pkg);

// One included file record (an entry of game.json's "included_files").
void BuildDataFile(CBuild& b, const fs::path& rel, CJsonObject& j, CDataFile& df);
TJson UnpackDataFile(CUnpack& u, const std::string& rel, const CDataFile& df);

// A piece of code kept in a file: the JSON value is the file name.
std::u16string BuildCodeRef(CBuild& b, const fs::path& rel, CJsonObject& j, const std::string& key);
// Writes the code to a new file `base` + ".qls" in `folder` and returns its name for JSON.
std::string UnpackCodeRef(CUnpack& u, const std::string& rel, const std::string& base, std::u16string_view code);
