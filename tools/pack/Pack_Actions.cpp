// Actions, the events of objects and the moments of time lines.
#include <algorithm>

#include "data/Data_Text.h"
#include "tools/pack/Pack_Kinds.h"
#include "world/actions/Action_Library.h"

namespace {

// These tables give names by position: "code" is kind 7, "function" is exec type 1, and
// "collision" is event type 4, the value of kCollision.
const char* const kActionKinds[] = {"normal", "begin", "end", "else", "exit", "repeat", "variable", "code"};
const char* const kExecTypes[] = {"none", "function", "code"};
const char* const kEventTypes[] = {"create", "destroy", "alarm", "step", "collision", "keyboard",
                                   "mouse", "other", "draw", "keypress", "keyrelease", "trigger"};
constexpr int kCollision = 4;

// A name from a table, or an integer as is.
template <size_t N>
int NamedInt(const CJsonObject& j, const TJson& v, const std::string& where, const char* const (&names)[N]) {
  if (v.is_string()) {
    auto it = std::find(std::begin(names), std::end(names), v.get<std::string>());
    if (it == std::end(names)) PackFail(j.File(), where + ": unknown name \"" + v.get<std::string>() + "\"");
    return static_cast<int>(it - std::begin(names));
  }
  return j.AsInt(v, where);
}

template <size_t N>
TJson NamedIntToJson(int value, const char* const (&names)[N]) {
  if (value >= 0 && value < static_cast<int>(N)) return names[value];
  return value;
}

// A code action as the builder makes it from a code file alone.
CAction CodeAction(std::u16string code) {
  CAction a;
  a.act_libid = 1;
  a.act_id = 603;
  a.act_kind = 7;
  a.act_useapplyto = true;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = std::move(code);
  return a;
}

// Compares the argument-string count and the strings from index 1 on. Argument 0 and every other
// field are ignored, which is why UnpackAction also checks the kind and then writes the other
// differing fields against the shorthand base.
bool OnlyFirstArgumentDiffers(const CAction& a, const CAction& base) {
  if (a.act_argstringcount != base.act_argstringcount) return false;
  for (int i = 1; i < CAction::kMaxArguments; ++i)
    if (a.act_argstring[i] != base.act_argstring[i]) return false;
  return true;
}

// Code lives in a file: a string names it; {"file": name} says the same where a plain
// string would be the text itself.
std::u16string CodeFromFile(CBuild& b, const fs::path& rel, const CJsonObject& j, const TJson& v,
                            const std::string& where, int kind = 0) {
  if (!v.is_string()) PackFail(j.File(), where + ": expected a code file name");
  return b.Code(b.FileIn(rel, v.get<std::string>(), j, where), kind);
}

// An action of the action library as the author of a game places it: it calls the
// function, has the relative and apply-to options, is a question when the
// function is one, and stores eight argument texts and kinds, the used ones
// with the kinds the function gives them.
CAction LibraryAction(const RActionInfo& info) {
  CAction a;
  a.act_exetype = 1;
  a.act_funcname = Utf8ToUtf16(info.a_name);
  a.act_isquestion = info.a_question;
  a.act_userelative = true;
  a.act_useapplyto = true;
  a.act_argumentcount = info.a_argnumb;
  a.act_argtype.fill(0);
  for (int i = 0; i < info.a_argnumb && info.a_kinds[i]; ++i)
    a.act_argtype[i] = info.a_kinds[i] == 'S' ? 1 : info.a_kinds[i] == 's' ? 2 : 0;
  return a;
}

// Rejects a name that is not a string or is not a known action function. When "arguments" is
// present it must be an array of exactly a_argnumb entries; it may be left out only when the
// function takes none.
const RActionInfo& LibraryInfo(CJsonObject& j, const TJson& name) {
  if (!name.is_string()) j.Fail("expected the name of an action function", "action");
  const RActionInfo* info = ActionInfoFind(Utf8ToUtf16(name.get<std::string>()));
  if (!info) j.Fail("no action function is called \"" + name.get<std::string>() + "\"", "action");
  if (const TJson* args = j.Get("arguments")) {
    if (!args->is_array() || static_cast<int>(args->size()) != info->a_argnumb)
      j.Fail(std::string(info->a_name) + " takes " + std::to_string(info->a_argnumb) + " arguments", "arguments");
  } else if (info->a_argnumb > 0) {
    j.Fail(std::string(info->a_name) + " needs \"arguments\"");
  }
  return *info;
}

// Whether unpack can write the action in the short form: it is the library
// action as LibraryAction makes it, apart from what the short form carries.
bool FitsLibraryShortForm(const CAction& a, const CAction& def) {
  if (a.act_kind != def.act_kind || a.act_exetype != def.act_exetype || a.act_libid != def.act_libid ||
      a.act_id != def.act_id || a.act_userelative != def.act_userelative ||
      a.act_isquestion != def.act_isquestion || a.act_useapplyto != def.act_useapplyto ||
      a.act_argumentcount != def.act_argumentcount || !a.act_codestring.empty() ||
      a.act_argtypecount != def.act_argtypecount || a.act_argtype != def.act_argtype ||
      a.act_argstringcount != CAction::kMaxArguments)
    return false;
  for (int i = def.act_argumentcount; i < CAction::kMaxArguments; ++i)
    if (!a.act_argstring[i].empty()) return false;
  return true;
}

// First "code" or "action" sets up a base action; then each further key overrides one field, with
// the field's current value as the default. Giving both "code" and "action" fails in the code
// branch.
CAction BuildAction(CBuild& b, const fs::path& rel, CJsonObject j) {
  CAction a;
  if (const TJson* code = j.Get("code")) {
    if (j.Has("arguments")) j.Fail("give either \"code\" or \"arguments\", not both");
    if (j.Has("action")) j.Fail("give either \"code\" or \"action\", not both");
    a = CodeAction(CodeFromFile(b, rel, j, *code, j.Where("code"), 1));
  }
  const TJson* library = j.Get("action");
  if (library) a = LibraryAction(LibraryInfo(j, *library));
  a.act_libid = j.Int("lib", a.act_libid);
  a.act_id = j.Int("id", a.act_id);
  if (const TJson* v = j.Get("kind")) a.act_kind = NamedInt(j, *v, j.Where("kind"), kActionKinds);
  a.act_userelative = j.Bool("relative_option", a.act_userelative);
  a.act_isquestion = j.Bool("question", a.act_isquestion);
  a.act_useapplyto = j.Bool("apply_option", a.act_useapplyto);
  if (const TJson* v = j.Get("exec")) a.act_exetype = NamedInt(j, *v, j.Where("exec"), kExecTypes);
  a.act_funcname = j.Text("function", a.act_funcname);
  if (const TJson* v = j.Get("code_string")) a.act_codestring = CodeFromFile(b, rel, j, *v, j.Where("code_string"));
  a.act_argumentcount = j.Int("argument_count", a.act_argumentcount);
  if (j.Has("argument_kinds")) {
    auto kinds = j.Array("argument_kinds");
    // More than 8 kinds fail. The count becomes the number given, and kinds past it are zeroed.
    if (kinds.size() > CAction::kMaxArguments) j.Fail("at most 8 argument kinds", "argument_kinds");
    a.act_argtypecount = static_cast<int>(kinds.size());
    a.act_argtype.fill(0);
    for (size_t i = 0; i < kinds.size(); ++i) a.act_argtype[i] = j.AsInt(*kinds[i].first, kinds[i].second);
  }
  // "self" is stored as -1 and "other" as -2; anything else is resolved as an object reference by
  // name or index.
  if (const TJson* who = j.Get("apply_to")) {
    if (who->is_string() && who->get<std::string>() == "self") a.act_who = -1;
    else if (who->is_string() && who->get<std::string>() == "other") a.act_who = -2;
    else a.act_who = b.Reference(kObjects, *who, j, "apply_to");
  }
  a.act_relative = j.Bool("relative", a.act_relative);
  // All eight strings are cleared first, so nothing is left over from the base action. An object
  // entry {"file": name} reads a code file. A number is stored as its JSON text, so 2.5 becomes
  // "2.5". Anything else is stored as text.
  if (j.Has("arguments")) {
    auto args = j.Array("arguments");
    if (args.size() > CAction::kMaxArguments) j.Fail("at most 8 arguments", "arguments");
    a.act_argstringcount = static_cast<int>(args.size());
    for (auto& s : a.act_argstring) s.clear();
    for (size_t i = 0; i < args.size(); ++i) {
      const auto& [v, where] = args[i];
      if (v->is_object()) {
        CJsonObject file = j.AsObject(*v, where);
        const TJson* name = file.Get("file");
        if (!name) file.Fail("expected {\"file\": code file name}");
        a.act_argstring[i] = CodeFromFile(b, rel, file, *name, file.Where("file"));
        file.Finish();
      } else if (v->is_number()) {
        a.act_argstring[i] = Utf8ToUtf16(v->dump());  // a number is its own expression
      } else {
        a.act_argstring[i] = j.AsText(*v, where);
      }
    }
    // Library actions keep all eight strings, matching what FitsLibraryShortForm asks for when
    // unpacking.
    if (library) a.act_argstringcount = CAction::kMaxArguments;  // the unused ones stay empty
  }
  a.act_isnot = j.Bool("not", a.act_isnot);
  j.Finish();
  return a;
}

// Picks a base, either the code shorthand, the library short form or a plain CAction, and writes
// only the fields that differ from it. Building the result starts from the same base, so the
// action comes back field for field.
TJson UnpackAction(CUnpack& u, const std::string& rel, const std::string& base, const CAction& a) {
  TJson j = TJson::object();
  CAction def;
  bool shorthand = a.act_kind == 7 && OnlyFirstArgumentDiffers(a, CodeAction(u""));
  if (shorthand) {
    def = CodeAction(a.act_argstring[0]);
    j["code"] = UnpackCodeRef(u, rel, base, a.act_argstring[0]);
  }
  // A library form is looked for only when the action is not already shorthand and its exec type
  // is 1, the function type.
  const RActionInfo* info = shorthand || a.act_exetype != 1 ? nullptr : ActionInfoFind(a.act_funcname);
  const bool library = info && FitsLibraryShortForm(a, LibraryAction(*info));
  if (library) {
    def = LibraryAction(*info);
    j["action"] = info->a_name;
  }
  PutIf(j, "lib", a.act_libid, def.act_libid);
  PutIf(j, "id", a.act_id, def.act_id);
  if (a.act_kind != def.act_kind) j["kind"] = NamedIntToJson(a.act_kind, kActionKinds);
  PutIf(j, "relative_option", a.act_userelative, def.act_userelative);
  PutIf(j, "question", a.act_isquestion, def.act_isquestion);
  PutIf(j, "apply_option", a.act_useapplyto, def.act_useapplyto);
  if (a.act_exetype != def.act_exetype) j["exec"] = NamedIntToJson(a.act_exetype, kExecTypes);
  PutTextIf(j, "function", a.act_funcname, def.act_funcname);
  if (!a.act_codestring.empty()) j["code_string"] = UnpackCodeRef(u, rel, base, a.act_codestring);
  PutIf(j, "argument_count", a.act_argumentcount, def.act_argumentcount);
  // The count is clamped to 0..8 before it is used as a range. For example, a count of 3 with
  // kinds [1,0,2] against a base with none writes "argument_kinds": [1,0,2].
  int kinds = std::clamp(a.act_argtypecount, 0, CAction::kMaxArguments);
  if (kinds != def.act_argtypecount || !std::equal(a.act_argtype.begin(), a.act_argtype.begin() + kinds, def.act_argtype.begin()))
    j["argument_kinds"] = std::vector<int>(a.act_argtype.begin(), a.act_argtype.begin() + kinds);
  // -1 and -2 are written as the keywords "self" and "other"; every other value is written as an
  // object reference.
  if (a.act_who != def.act_who) {
    TJson who = a.act_who == -1 ? TJson("self") : a.act_who == -2 ? TJson("other") : u.Reference(kObjects, a.act_who);
    // An object named like a keyword is written by its index.
    if (a.act_who >= 0 && (who == "self" || who == "other")) who = a.act_who;
    j["apply_to"] = who;
  }
  PutIf(j, "relative", a.act_relative, def.act_relative);
  // Exactly a_argnumb texts are written, and the key is left out when the function takes none,
  // matching what LibraryInfo requires.
  if (library) {
    if (info->a_argnumb > 0) {
      TJson args = TJson::array();
      for (int i = 0; i < info->a_argnumb; ++i) args.push_back(StoredToUtf8(a.act_argstring[i]));
      j["arguments"] = args;
    }
  } else if (!shorthand) {
    int texts = std::clamp(a.act_argstringcount, 0, CAction::kMaxArguments);
    bool differs = texts != def.act_argstringcount;
    for (int i = 0; i < texts; ++i) differs = differs || a.act_argstring[i] != def.act_argstring[i];
    if (differs) {
      TJson args = TJson::array();
      for (int i = 0; i < texts; ++i) {
        // Argument 0 of a code action is a piece of script code: it gets a file.
        if (i == 0 && a.act_kind == 7) args.push_back({{"file", UnpackCodeRef(u, rel, base, a.act_argstring[0])}});
        else args.push_back(StoredToUtf8(a.act_argstring[i]));
      }
      j["arguments"] = args;
    }
  }
  PutIf(j, "not", a.act_isnot, def.act_isnot);
  return j;
}

// Actions are appended to the event in array order.
void BuildActions(CBuild& b, const fs::path& rel, CJsonObject& j, CEvent& ev) {
  for (auto& [v, where] : j.Array("actions")) ev.e_actions.push_back(BuildAction(b, rel, j.AsObject(*v, where)));
}

TJson UnpackActions(CUnpack& u, const std::string& rel, const std::string& base, const CEvent& ev) {
  TJson actions = TJson::array();
  for (const CAction& a : ev.e_actions) actions.push_back(UnpackAction(u, rel, base, a));
  return actions;
}

}  // namespace

// Each field defaults to the object's current value. last_event_type must lie in
// -1..kEventTypes-1.
void BuildObject(CBuild& b, const fs::path& rel, CJsonObject& j, CObject& obj) {
  obj.o_spriteindex = b.Reference(kSprites, j, "sprite", obj.o_spriteindex);
  obj.o_solid = j.Bool("solid", obj.o_solid);
  obj.o_visible = j.Bool("visible", obj.o_visible);
  obj.o_depth = j.Int("depth", obj.o_depth);
  obj.o_persistent = j.Bool("persistent", obj.o_persistent);
  obj.o_parent = b.Reference(kObjects, j, "parent", obj.o_parent);
  obj.o_mask = b.Reference(kSprites, j, "mask", obj.o_mask);
  obj.o_lasteventtype = j.Int("last_event_type", obj.o_lasteventtype);
  if (obj.o_lasteventtype < -1 || obj.o_lasteventtype >= CObject::kEventTypes)
    j.Fail("must lie between -1 and 11", "last_event_type");
  for (auto& [v, where] : j.Array("events")) {
    CJsonObject e = j.AsObject(*v, where);
    const TJson* type_value = e.Get("type");
    if (!type_value) e.Fail("every event needs a \"type\"");
    // The type is given by name or number. Collision event numbers are object references; the
    // other event numbers are plain integers that default to 0.
    int type = NamedInt(e, *type_value, e.Where("type"), kEventTypes);
    if (type < 0 || type >= CObject::kEventTypes) e.Fail("event types are 0 to 11", "type");
    int number = type == kCollision ? b.Reference(kObjects, e, "number", 0) : e.Int("number", 0);
    if (number < 0) e.Fail("event numbers are 0 or more", "number");
    // A second event with the same type and number is refused before AddEvent would create it.
    if (obj.o_events[type].count(number)) e.Fail("this event is given twice");
    BuildActions(b, rel, e, obj.AddEvent(type, number));
    e.Finish();
  }
}

// Fields are written only when they differ from a default CObject. Events come out by type and
// then in the order each type's container yields them.
TJson UnpackObject(CUnpack& u, const std::string& rel, const std::string& stem, const CObject& obj) {
  const CObject def;
  TJson j = TJson::object();
  if (obj.o_spriteindex != def.o_spriteindex) j["sprite"] = u.Reference(kSprites, obj.o_spriteindex);
  PutIf(j, "solid", obj.o_solid, def.o_solid);
  PutIf(j, "visible", obj.o_visible, def.o_visible);
  PutIf(j, "depth", obj.o_depth, def.o_depth);
  PutIf(j, "persistent", obj.o_persistent, def.o_persistent);
  if (obj.o_parent != def.o_parent) j["parent"] = u.Reference(kObjects, obj.o_parent);
  if (obj.o_mask != def.o_mask) j["mask"] = u.Reference(kSprites, obj.o_mask);
  PutIf(j, "last_event_type", obj.o_lasteventtype, def.o_lasteventtype);
  TJson events = TJson::array();
  for (int type = 0; type < CObject::kEventTypes; ++type)
    for (const auto& [number, ev] : obj.o_events[type]) {
      if (number < 0) continue;  // never stored
      TJson e = TJson::object();
      e["type"] = kEventTypes[type];
      // Create, destroy and draw (types 0, 1 and 8) with number 0 leave "number" out; BuildObject
      // reads a missing number as 0, so these events round-trip.
      bool plain = number == 0 && (type == 0 || type == 1 || type == 8);
      if (!plain) e["number"] = type == kCollision ? u.Reference(kObjects, number) : TJson(number);
      std::string base = stem + "." + kEventTypes[type];
      // A numbered event adds its number to the code file base. A collision uses the other
      // object's stem when that stem is known, so "player.collision_wall" rather than
      // "player.collision_3".
      if (!plain) {
        const auto& stems = u.u_stems[kObjects];
        bool named = type == kCollision && number < static_cast<int>(stems.size()) && !stems[number].empty();
        base += "_" + (named ? stems[number] : std::to_string(number));
      }
      e["actions"] = UnpackActions(u, rel, base, ev);
      events.push_back(e);
    }
  j["events"] = events;
  return j;
}

// Moments keep their array order, with no sorting; a missing step is 0.
void BuildTimeLine(CBuild& b, const fs::path& rel, CJsonObject& j, CTimeLine& tl) {
  for (auto& [v, where] : j.Array("moments")) {
    CJsonObject m = j.AsObject(*v, where);
    tl.s_step.push_back(m.Int("step", 0));
    tl.s_event.emplace_back();
    BuildActions(b, rel, m, tl.s_event.back());
    m.Finish();
  }
}

TJson UnpackTimeLine(CUnpack& u, const std::string& rel, const std::string& stem, const CTimeLine& tl) {
  TJson moments = TJson::array();
  for (int i = 0; i < tl.Count(); ++i) {
    TJson m = TJson::object();
    m["step"] = tl.s_step[i];
    static const CEvent kNone;
    // A moment without a stored event unpacks as an empty action list.
    const CEvent& ev = i < static_cast<int>(tl.s_event.size()) ? tl.s_event[i] : kNone;
    m["actions"] = UnpackActions(u, rel, stem + ".step_" + std::to_string(tl.s_step[i]), ev);
    moments.push_back(m);
  }
  return TJson{{"moments", moments}};
}
