#pragma once
#include <cstdint>
#include <set>

class Server;

// Plays a perfect first player: the server destroys every enemy of the wave
// layer that has come into play (exempt ones still wait out of play; a boss
// that is a group goes whole, its members with it), player 1 as the
// attacker, on every call for as long as it is still there (a boss that
// cracks or comes back is shot again; the ids shot collect in `done`). Runs as the server,
// whichever role is current; nothing happens before the game exists.
void killArrivals(Server& server, std::set<int32_t>& done);
