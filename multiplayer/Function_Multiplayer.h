#pragma once
// The mplay_ script functions: connections, sessions, players, messages and
// shared data, over the one multiplayer state of the run.
class CMultiplayer;

void RegisterMultiplayerFunctions();
CMultiplayer& Multiplayer();
