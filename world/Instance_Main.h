#pragma once
// Creating, copying, destroying and changing instances of the current room.
#include <cstdint>

class CInstance;

CInstance* CreateInstance(int32_t object, double x, double y);
int32_t CopyInstance(CInstance* source, bool create_event);
void DestroyInstance(CInstance* instance);
void ChangeInstance(CInstance* instance, int32_t object, bool events);
void DestroyAt(double x, double y);
void ChangeAt(double x, double y, int32_t object, bool events);
void SetSprite(CInstance* instance, int32_t sprite);

void RegisterWorldFunctions();
