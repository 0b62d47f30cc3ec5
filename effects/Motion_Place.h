#pragma once
// Movement operations of an instance against the other instances of its room:
// random placement, snapping, heading for a point, moving into contact or out
// of collision, bouncing and wrapping. Shared by the script functions and the
// action library.
#include <cstdint>

class CInstance;

bool PlaceSnapped(const CInstance& self, double hsnap, double vsnap);
void MoveSnap(CInstance& self, double hsnap, double vsnap);
void MoveRandom(CInstance& self, double hsnap, double vsnap);
void MoveTowards(CInstance& self, double x, double y, double speed);
// Steps of one pixel in direction dir (degrees) until the next would not be
// free; maxdist <= 0 allows 1000 steps.
void MoveContact(CInstance& self, double dir, double maxdist, bool againstall);
// Steps of one pixel in direction dir while the place is not free.
void MoveOutside(CInstance& self, double dir, double maxdist, bool againstall);
void MoveBounce(CInstance& self, bool advanced, bool againstall);
void MoveWrap(CInstance& self, bool hor, bool vert, double margin);
