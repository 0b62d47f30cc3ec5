// The snapshot of one instance inside a saved game.
#include "data/Data_Stream.h"
#include "world/Instance_Class.h"
#include "world/World_Game.h"

namespace {

// Writes the values in list order; the matching ReadReals call must name the same fields in the
// same order.
void WriteReals(CStream& s, std::initializer_list<double> values) {
  for (double v : values) s.WriteReal(v);
}
void ReadReals(CStream& s, std::initializer_list<double*> fields) {
  for (double* f : fields) *f = s.ReadReal();
}

}  // namespace

// The order of the writes is the stream format: LoadFromStream reads exactly this sequence, so a
// field added or moved here must be added or moved there too.
void CInstance::SaveToStream(CStream& s) const {
  s.WriteInteger(i_id);
  s.WriteInteger(i_spriteindex);
  WriteReals(s, {i_imageindex, i_imagespeed, i_imagescalex, i_imagescaley, i_imageangle, i_imagealpha});
  s.WriteInteger(i_imageblend);
  s.WriteInteger(i_maskindex);
  WriteReals(s, {i_depth, i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
                 i_gravitydir, i_gravity, i_hspeed, i_vspeed});
  // The box goes out as left, right, top, bottom, not in the left, top, right, bottom order of
  // AreaOfBox.
  for (int v : {i_bbox.left, i_bbox.right, i_bbox.top, i_bbox.bottom}) s.WriteInteger(v);
  s.WriteBoolean(i_visible);
  s.WriteBoolean(i_solid);
  s.WriteBoolean(i_persistent);
  s.WriteInteger(i_object_index);
  // Every timer slot is written with no count, so loading depends on i_timer keeping the same
  // fixed size.
  for (int32_t t : i_timer) s.WriteInteger(t);
  s.WriteBoolean(i_marked);
  s.WriteBoolean(i_deactivated);
  s.WriteInteger(i_pathindex);
  WriteReals(s, {i_pathposition, i_pathpositionprevious, i_pathspeed, i_pathscale, i_pathorientation});
  s.WriteInteger(i_pathend);
  WriteReals(s, {i_pathxstart, i_pathystart});
  s.WriteInteger(i_timelineindex);
  WriteReals(s, {i_timelineposition, i_timelinespeed});
  s.WriteBoolean(i_timelinerunning);
  s.WriteBoolean(i_timelineloop);
  s.WriteString(i_initcode);
  i_vars.SaveToStream(s);
}

void CInstance::LoadFromStream(CStream& s) {
  *this = CInstance();
  i_id = s.ReadInteger();
  i_spriteindex = s.ReadInteger();
  ReadReals(s, {&i_imageindex, &i_imagespeed, &i_imagescalex, &i_imagescaley, &i_imageangle, &i_imagealpha});
  i_imageblend = s.ReadInteger();
  i_maskindex = s.ReadInteger();
  ReadReals(s, {&i_depth, &i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed});
  for (int* v : {&i_bbox.left, &i_bbox.right, &i_bbox.top, &i_bbox.bottom}) *v = s.ReadInteger();
  i_visible = s.ReadBoolean();
  i_solid = s.ReadBoolean();
  i_persistent = s.ReadBoolean();
  i_object_index = s.ReadInteger();
  // The object pointer is not stored; it is looked up again from the saved index.
  i_object = ObjectGet(i_object_index);
  for (int32_t& t : i_timer) t = s.ReadInteger();
  i_marked = s.ReadBoolean();
  i_deactivated = s.ReadBoolean();
  i_pathindex = s.ReadInteger();
  ReadReals(s, {&i_pathposition, &i_pathpositionprevious, &i_pathspeed, &i_pathscale, &i_pathorientation});
  i_pathend = s.ReadInteger();
  ReadReals(s, {&i_pathxstart, &i_pathystart});
  i_timelineindex = s.ReadInteger();
  ReadReals(s, {&i_timelineposition, &i_timelinespeed});
  i_timelinerunning = s.ReadBoolean();
  i_timelineloop = s.ReadBoolean();
  i_initcode = s.ReadString();
  // The variables come last, after the init code, and are read in the same place.
  i_vars.LoadFromStream(s);
}
