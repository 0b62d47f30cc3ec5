#pragma once
// Script functions of the display, window, device, texture and primitive layers.
#include <functional>

// Registers them all, in a fixed order.
void RegisterDisplayFunctions();

// Room drawing hands over how to draw the room for screen_redraw.
void SetRoomDrawHandler(std::function<void()> handler);
