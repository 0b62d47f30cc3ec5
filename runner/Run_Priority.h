#pragma once
// The process priority a game asks for in its settings: 0 normal, 1 high, 2 highest.
//
// Here priority is the nice value. 1 lowers it by 5 and 2 by 10 from where it
// is. Lowering the nice value needs privileges (CAP_SYS_NICE or a RLIMIT_NICE
// allowance); without them the request fails and the game runs at the priority
// it was started with, as the runner never depends on it. Linux keeps a nice
// value per thread: applied at start, on the only thread there is, it also
// holds for the threads started later (sound, video), which inherit it.
void ProcessPriorityApply(int setting);
