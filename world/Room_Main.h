#pragma once
// Live rooms: copies of room resources that hold instances, with the instance
// lists in room order and the per-object lists (exact and with descendants)
// that event dispatch walks; and the run state that the step and the main
// loop share (room request, current room, live rooms).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/Instance_Class.h"
#include "world/Room_Class.h"

class CLiveRoom {
 public:
  CRoom r_room;  // caption, size, speed, colour, backgrounds, views, code, tiles
  std::vector<CInstance*> r_instance;  // active, in list order; owned
  std::vector<CInstance*> r_instance_deact;  // deactivated; owned
  std::vector<std::vector<CInstance*>> r_obj_instance;
  std::vector<std::vector<CInstance*>> r_obj_instance_recursive;
  int32_t r_lasttile = -1;
  CInstanceIndex r_index;  // bounding boxes of the active instances, for the placement searches

  CLiveRoom() = default;
  CLiveRoom(const CLiveRoom&) = delete;
  CLiveRoom& operator=(const CLiveRoom&) = delete;
  ~CLiveRoom() { Clear(); }

  void Clear();
  // A fresh live copy of a room resource: its instances get the stored ids and codes.
  void AssignFromResource(const CRoom& source);
  int32_t Number() const { return static_cast<int32_t>(r_instance.size()); }
  CInstance* AddInstance(int32_t object, double x, double y);
  // Adds an instance with an id of the caller's choosing (carried instances).
  CInstance* AddInstanceWithId(int32_t id, int32_t object, double x, double y);

  int32_t Obj_Number(int32_t o) const;
  CInstance* Obj_Instance(int32_t o, int32_t n) const;
  int32_t Obj_Number_Recursive(int32_t o) const;
  CInstance* Obj_Instance_Recursive(int32_t o, int32_t n) const;

  void RebuildLists();
  void RemoveMarked();
  void UpdateActive();
  void SortInstances();
  void ScrollBackground();
  CInstance* FindId(int32_t id);

  // ---- tiles (in r_room.r_tile) ----
  int32_t AddTile(const RTile& tile);
  void ClearTiles() { r_room.r_tile.clear(); }
  int32_t FindTile(int32_t id);
  void DeleteTile(int32_t index);
  int32_t FindTileAt(double x, double y, bool foreground);
  void DeleteTilesAt(double x, double y, bool foreground);
  void HideTilesDepth(double d);
  void ShowTilesDepth(double d);
  void DeleteTilesDepth(double d);
  void ShiftTilesDepth(double d, double dx, double dy);
  int32_t FindTileAtDepth(double d, double x, double y);
  void DeleteTilesAtDepth(double d, double x, double y);
  void ChangeTilesDepth(double from, double to);
  void SortTiles();

  // Moves the visible views after the instances they follow (before drawing).
  void FollowViews();

  // ---- saved games ----
  void SaveGameToStream(CStream& stream) const;
  // Replaces everything; false for another version or more than 8 layers or views.
  // A short stream raises the stream's read error.
  bool LoadGameFromStream(CStream& stream);

 private:
  void AppendToLists(CInstance* inst);
  int32_t r_findcache[2] = {-1, -1};
};

// ---- ids ----
int32_t& LastInstanceId();
int32_t& LastTileId();

// ---- run state shared by the step and the main loop ----
enum : int32_t {
  REQUEST_NONE = -1, REQUEST_END = -100, REQUEST_RESTART = -200, REQUEST_LOAD = -300, REQUEST_ABORT = -400,
};
struct RRunState {
  bool running = false;
  bool paused = false;
  int32_t room_request = REQUEST_NONE;
  std::u16string load_file;
  int32_t room_index = -1;
  CLiveRoom* room = nullptr;
  std::vector<std::unique_ptr<CLiveRoom>> live_rooms;
  std::vector<std::unique_ptr<CInstance>> carried;
  int32_t fps = 0;
  bool automatic_draw = true;
  bool display_reset = false;
  int32_t transition_kind = 0;
  int64_t step_counter = 0;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  int32_t cursor_sprite = -1;
  int32_t view_current = 0;  // the view being drawn; 0 outside drawing
  bool show_score = true, show_lives = false, show_health = false;
  bool show_score_assigned = false;  // once set by the game, the score shows even at 0
  std::u16string caption_score = u"Score: ", caption_lives = u"Lives: ", caption_health = u"Health: ";
};
// The run state is made on first use (static initialisers may ask for it);
// after that the inline path is a load and a test, since the step asks for it
// several times per instance.
extern RRunState* g_run_state;
RRunState& RunStateMake();
inline RRunState& RunState() { return g_run_state ? *g_run_state : RunStateMake(); }
inline bool RequestPending() { return RunState().room_request != REQUEST_NONE; }
inline CLiveRoom* CurrentRoom() { return RunState().room; }

// Room requests of game code.
void GotoRoom(int32_t index, int32_t transition);
void GotoPreviousRoom(int32_t transition);
void GotoNextRoom(int32_t transition);
void RestartRoom(int32_t transition);
int32_t RoomPrevious(int32_t room);
int32_t RoomNext(int32_t room);
void EndGame();
void RestartGame();
void LoadGameRequest(const std::u16string& file);
