#pragma once
// The part of a loaded game that the world plays with: the header values it
// reads, the settings, and the tables of the resources owned by the script
// language and the world. The runner's whole game block derives from it, so
// the world never sees sprites, sounds or anything else above it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Data_Resource.h"
#include "data/Data_Settings.h"
#include "script/Script_Class.h"
#include "world/Object_Class.h"
#include "world/Path_Class.h"
#include "world/Room_Class.h"
#include "world/TimeLine_Class.h"
#include "world/Trigger_Class.h"

struct RConstant {
  std::u16string name;
  std::u16string value;  // source text of the value
};

class CWorldData {
 public:
  bool g_debugmode = false;
  RGameSettings g_settings;
  int32_t g_gameid = 0;
  std::array<uint8_t, 16> g_guid{};
  CResourceTable<CTrigger> g_triggers;  // names unused: triggers carry their own
  std::vector<RConstant> g_constants;
  CResourceTable<CPath> g_paths;
  CResourceTable<CScript> g_scripts;
  CResourceTable<CTimeLine> g_timelines;
  CResourceTable<CObject> g_objects;
  CResourceTable<CRoom> g_rooms;
  int32_t g_lastinstanceid = 100000;
  int32_t g_lasttileid = 10000000;
  std::vector<int32_t> g_roomorder;
};
