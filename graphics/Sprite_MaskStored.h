#pragma once
// The stored record of a collision mask.
#include "data/Data_Stream.h"
#include "world/Sprite_Mask.h"

// False, with the mask left empty, when the record's version is wrong.
bool MaskLoadFromStream(TMask& mask, CStream& str);
void MaskSaveToStream(const TMask& mask, CStream& str);
