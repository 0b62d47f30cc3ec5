#pragma once
// Drawing a path: its line strips in the current drawing colour and alpha.
class CPath;

void PathDraw(const CPath& path, double x, double y, bool absolute);
