#pragma once
// The action library: the built-in functions that the actions of objects and
// time lines call (they are ordinary script functions too), and what the
// builder needs to know about each of them to write an action record.
#include <string>
#include <vector>

struct RActionInfo {
  const char* a_name;     // "action_move"
  int a_argnumb;          // arguments it takes
  bool a_question;        // a condition: its result decides the next statement
  // One letter per argument, the kind a stored action gives it: 'e' an
  // expression (kind 0), 's' a string unless it begins with a quote (kind 2),
  // 'S' always a string (kind 1).
  const char* a_kinds;
};

// Every action function, in registration order.
const std::vector<RActionInfo>& ActionInfos();
// The entry of that name, or null.
const RActionInfo* ActionInfoFind(const std::u16string& name);

// Registers the action functions (appended after every other library).
void RegisterActionFunctions();
