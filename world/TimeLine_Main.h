#pragma once
// Time lines on instances (advancing and running moments) and triggers
// (preparing their conditions and testing them at their moment of the step).
#include <cstdint>
#include <string>

class CInstance;
class CTimeLine;

int32_t TimeLineFindLarger(const CTimeLine& t, double position);
int32_t TimeLineFindSmaller(const CTimeLine& t, double position);
void TimeLineAddMoment(CTimeLine& t, int32_t step);
void TimeLineDeleteMoment(CTimeLine& t, int32_t step);
bool TimeLineCompileAll();
void TimeLineRunMoment(CInstance* instance, int32_t timeline, int32_t moment);
// Once per step, for every instance of the current room.
void TimeLineAdvance();

bool TriggerPrepareAll();
int32_t TriggerFindConstant(const std::u16string& name);
void TriggerCheck(int32_t moment);
