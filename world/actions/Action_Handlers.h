/*
 * An X-macro list drives the action handlers: QL_ACTIONS(X) expands X once per action, so every
 * file that needs the actions supplies its own X and gets one item per entry, in the order written
 * here. Below, QL_ACTION_DECLARE turns each entry into a handler prototype, while
 * Action_Library.cpp expands the same list into a table that pairs each description with the
 * handler's address. That makes the order of this list the order of ActionInfos() and of
 * registration. To add an action, add an entry here and define its body with QL_ACTION in one of
 * the action source files. The table takes &Action_<name> for every entry, so an entry without a
 * definition fails at link time. Question actions report their answer through the result
 * parameter: if_sound, for example, sets r to 1 or 0. The kinds string holds one letter per stored
 * argument, so move, with argument count 2, has "Se": a string first, then an expression.
 */
#pragma once
// The action functions in registration order, with their argument count,
// whether they are questions, and the kinds of their stored arguments. The
// registration table and the handler declarations are made from this one list.
#include "script/Code_Value.h"

// Only a forward declaration is needed, because the prototypes take instances by pointer; the
// files that define handlers include the full class themselves.
class CInstance;

// X(name without "action_", argument count, question, argument kinds)
#define QL_ACTIONS(X)                            \
  X(set_sprite, 2, false, "ee")                  \
  X(move, 2, false, "Se")                        \
  X(set_motion, 2, false, "ee")                  \
  X(set_hspeed, 1, false, "e")                   \
  X(set_vspeed, 1, false, "e")                   \
  X(set_gravity, 2, false, "ee")                 \
  X(set_friction, 1, false, "e")                 \
  X(move_point, 3, false, "eee")                 \
  X(move_to, 2, false, "ee")                     \
  X(move_start, 0, false, "")                    \
  X(move_random, 2, false, "ee")                 \
  X(snap, 2, false, "ee")                        \
  X(wrap, 1, false, "e")                         \
  X(reverse_xdir, 0, false, "")                  \
  X(reverse_ydir, 0, false, "")                  \
  X(move_contact, 3, false, "eee")               \
  X(bounce, 2, false, "ee")                      \
  X(path, 4, false, "eeee")                      \
  X(path_end, 0, false, "")                      \
  X(path_position, 1, false, "e")                \
  X(path_speed, 1, false, "e")                   \
  X(linear_step, 4, false, "eeee")               \
  X(potential_step, 4, false, "eeee")            \
  X(kill_object, 0, false, "")                   \
  X(create_object, 3, false, "eee")              \
  X(create_object_motion, 5, false, "eeeee")     \
  X(create_object_random, 6, false, "eeeeee")    \
  X(change_object, 2, false, "ee")               \
  X(kill_position, 2, false, "ee")               \
  X(sprite_set, 3, false, "eee")                 \
  X(sprite_transform, 4, false, "eeee")          \
  X(sprite_color, 2, false, "ee")                \
  X(sound, 2, false, "ee")                       \
  X(end_sound, 1, false, "e")                    \
  X(if_sound, 1, true, "e")                      \
  X(another_room, 2, false, "ee")                \
  X(current_room, 1, false, "e")                 \
  X(previous_room, 1, false, "e")                \
  X(next_room, 1, false, "e")                    \
  X(if_previous_room, 0, true, "")               \
  X(if_next_room, 0, true, "")                   \
  X(set_alarm, 2, false, "ee")                   \
  X(sleep, 2, false, "ee")                       \
  X(set_timeline, 2, false, "ee")                \
  X(timeline_set, 4, false, "eeee")              \
  X(timeline_start, 0, false, "")                \
  X(timeline_pause, 0, false, "")                \
  X(timeline_stop, 0, false, "")                 \
  X(set_timeline_position, 1, false, "e")        \
  X(set_timeline_speed, 1, false, "e")           \
  X(message, 1, false, "s")                      \
  X(show_info, 0, false, "")                     \
  X(show_video, 3, false, "see")                 \
  X(splash_video, 2, false, "se")                \
  X(splash_text, 1, false, "s")                  \
  X(splash_image, 1, false, "s")                 \
  X(splash_web, 1, false, "s")                   \
  X(splash_settings, 7, false, "seeeeee")        \
  X(end_game, 0, false, "")                      \
  X(restart_game, 0, false, "")                  \
  X(save_game, 1, false, "s")                    \
  X(load_game, 1, false, "s")                    \
  X(replace_sprite, 3, false, "ese")             \
  X(replace_sound, 2, false, "es")               \
  X(replace_background, 2, false, "es")          \
  X(if_empty, 3, true, "eee")                    \
  X(if_collision, 3, true, "eee")                \
  X(if, 1, true, "e")                            \
  X(if_number, 3, true, "eee")                   \
  X(if_object, 3, true, "eee")                   \
  X(if_question, 1, true, "s")                   \
  X(if_dice, 1, true, "e")                       \
  X(if_mouse, 1, true, "e")                      \
  X(if_aligned, 2, true, "ee")                   \
  X(execute_script, 6, false, "eeeeee")          \
  X(inherited, 0, false, "")                     \
  X(if_variable, 3, true, "eee")                 \
  X(draw_variable, 3, false, "eee")              \
  X(set_score, 1, false, "e")                    \
  X(if_score, 2, true, "ee")                     \
  X(draw_score, 3, false, "ees")                 \
  X(highscore_show, 6, false, "eeeese")          \
  X(highscore_clear, 0, false, "")               \
  X(set_life, 1, false, "e")                     \
  X(if_life, 2, true, "ee")                      \
  X(draw_life, 3, false, "ees")                  \
  X(draw_life_images, 3, false, "eee")           \
  X(set_health, 1, false, "e")                   \
  X(if_health, 2, true, "ee")                    \
  X(draw_health, 6, false, "eeeeee")             \
  X(set_caption, 6, false, "eseses")             \
  X(partsyst_create, 1, false, "e")              \
  X(partsyst_destroy, 0, false, "")              \
  X(partsyst_clear, 0, false, "")                \
  X(parttype_create_old, 6, false, "eeeeee")     \
  X(parttype_create, 6, false, "eeeeee")         \
  X(parttype_color, 6, false, "eeeeee")          \
  X(parttype_life, 3, false, "eee")              \
  X(parttype_speed, 6, false, "eeeeee")          \
  X(parttype_gravity, 3, false, "eee")           \
  X(parttype_secondary, 5, false, "eeeee")       \
  X(partemit_create, 6, false, "eeeeee")         \
  X(partemit_destroy, 1, false, "e")             \
  X(partemit_burst, 3, false, "eee")             \
  X(partemit_stream, 3, false, "eee")            \
  X(cd_play, 2, false, "ee")                     \
  X(cd_stop, 0, false, "")                       \
  X(cd_pause, 0, false, "")                      \
  X(cd_resume, 0, false, "")                     \
  X(cd_present, 0, true, "")                     \
  X(cd_playing, 0, true, "")                     \
  X(set_cursor, 2, false, "ee")                  \
  X(webpage, 1, false, "s")                      \
  X(draw_sprite, 4, false, "eeee")               \
  X(draw_background, 4, false, "eeee")           \
  X(draw_text, 3, false, "see")                  \
  X(draw_text_transformed, 6, false, "seeeee")   \
  X(draw_rectangle, 5, false, "eeeee")           \
  X(draw_gradient_hor, 6, false, "eeeeee")       \
  X(draw_gradient_vert, 6, false, "eeeeee")      \
  X(draw_ellipse, 5, false, "eeeee")             \
  X(draw_ellipse_gradient, 6, false, "eeeeee")   \
  X(draw_line, 4, false, "eeee")                 \
  X(draw_arrow, 5, false, "eeeee")               \
  X(color, 1, false, "e")                        \
  X(font, 2, false, "ee")                        \
  X(fullscreen, 1, false, "e")                   \
  X(snapshot, 1, false, "s")                     \
  X(effect, 6, false, "eeeeee")

// Only the name is used here; the argument count, question flag and kinds matter to the library
// table alone. The parameters are the running instance (self), the second instance (other), the
// argument count, the argument array and the result slot that question actions fill.
#define QL_ACTION_DECLARE(name, argnumb, question, kinds) \
  void Action_##name(CInstance* self, CInstance* other, int argc, RValue* a, RValue& r);
// For example, this expands the move entry into void Action_move(CInstance*, CInstance*, int,
// RValue*, RValue&);. The macro is undefined right after, so later expansions can choose their own
// X.
QL_ACTIONS(QL_ACTION_DECLARE)
#undef QL_ACTION_DECLARE

// The handler signature, for the definitions.
#define QL_ACTION(name) \
  void Action_##name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, \
                     [[maybe_unused]] RValue* a, [[maybe_unused]] RValue& r)
