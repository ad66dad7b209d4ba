#pragma once
#include <cstdint>
#include <set>

class Server;

// Plays a perfect first player: the server destroys every enemy of the wave
// layer that has come into play (exempt ones still wait out of play; a boss
// that is a group goes whole, its members with it), player 1 as the
// attacker, each once (their ids collect in `done`). Runs as the server,
// whichever role is current; nothing happens before the game exists.
void killArrivals(Server& server, std::set<int32_t>& done);
