#pragma once
// For whole-game tests that run through boss waves. killEveryEnemy: every
// enemy the server holds that still has hit points takes a killing hit there
// (the clients hear of it through the enemy's calls), so a boss that needs
// many kills gets one a frame.
#include <cstdint>

#include "HeadlessGame.h"
#include "game/enemies/Enemy.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"

inline void killEveryEnemy(HeadlessGame& game) {
  Server& s = game.server();
  game.withRole(&s, [&] {
    RoleFlagScope serverSide(s.bExecutesOnClient, 0);
    for (int32_t id : s.sortedIds()) {
      auto* e = dynamic_cast<Enemy*>(s.lookupObject(id));
      if (!e || e->hitPoints <= 0 || e->deleteMe) continue;
      e->takeDamage(nullptr, 1 << 30, 0, e->position.x, e->position.y, 0.0f, e->firstShape());
    }
  });
}

// Every enemy the server holds goes without a kill: no points, no loot.
inline void removeEveryEnemy(HeadlessGame& game) {
  Server& s = game.server();
  game.withRole(&s, [&] {
    RoleFlagScope serverSide(s.bExecutesOnClient, 0);
    for (int32_t id : s.sortedIds())
      if (auto* e = dynamic_cast<Enemy*>(s.lookupObject(id))) e->deleteMe = 1;
  });
}
