#pragma once
// What the room switch and the special keys need from the screen: the room
// drawn for a transition's first picture (with the pending request held back
// meanwhile) and the F9 screenshot.
void InstallScreenHooks();
