#pragma once
// The sound table and the rules for when a sound resource is loaded into a
// playback slot: preload at preparation, load on first use, replace and
// delete at run time.
#include <string>

#include "data/Data_Resource.h"
#include "sound/Sound_Class.h"

// Life of one sound on the playback layer.
void SoundRelease(CSound& sound);  // Clear, giving back its slot first
bool SoundLoadFromFile(CSound& sound, const std::u16string& file, int kind, bool preload);
void SoundPrepare(CSound& sound);  // loads it now when it preloads
void SoundRestore(CSound& sound);  // loads it into a slot
void SoundDiscard(CSound& sound);  // gives back its slot, keeps its data
int SoundGetSoundId(CSound& sound);  // its slot, loading it first if needed

// Where sounds played by the media player are written; the runner's
// temporary folder.
void SoundSetTempDirectory(const std::u16string& directory);

// The table.
CResourceTable<CSound>& SoundTable();
// Takes over the table read with the game data.
void SoundTableAdopt(CResourceTable<CSound>&& table);
void SoundClearAll();
bool SoundPrepareAll();
int SoundCount();
bool SoundExists(int index);
std::u16string SoundGetName(int index);
int SoundFind(const std::u16string& name);
CSound* SoundGet(int index);
int SoundAdd(const std::u16string& file, int kind, bool preload);
bool SoundReplace(int index, const std::u16string& file, int kind, bool preload);
bool SoundDelete(int index);
