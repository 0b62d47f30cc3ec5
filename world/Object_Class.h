#pragma once
// An object: the blueprint of instances, with its events per type and number.
#include <array>
#include <map>

#include "data/Data_Stream.h"
#include "world/Event_Class.h"

class CObject {
 public:
  static constexpr int kEventTypes = 12;

  int o_spriteindex = -1;
  bool o_solid = false;
  bool o_visible = true;
  int o_depth = 0;
  bool o_persistent = false;
  int o_parent = -1;
  int o_mask = -1;
  // Per event type, the events by number. Numbers between stored ones hold empty
  // events, which count as absent; they are simply missing here, so a huge stored
  // number (a collision with object 99999) costs nothing.
  std::array<std::map<int, CEvent>, kEventTypes> o_events;
  // The last event type as stored: the writer stores at least this many lists.
  int o_lasteventtype = kEventTypes - 1;

  void Clear() { *this = CObject(); }
  // The event of a type and number, or nullptr when it has no actions.
  const CEvent* GetEvent(int type, int number) const;
  CEvent& AddEvent(int type, int number) { return o_events.at(type)[number]; }
  // Highest stored number + 1 of a type (0 when none).
  int EventCount(int type) const;

  // False for a wrong object, event or action version, or a last event type above 11.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
