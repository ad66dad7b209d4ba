#pragma once
// The fire events of every enemy while one of these lives, with the role
// that raised each and the game's time then.
#include <utility>
#include <vector>

#include "HeadlessGame.h"
#include "game/core/Global.h"
#include "game/enemies/Enemy.h"

struct EnemyFires {
  static inline std::vector<std::pair<NetRole*, double>> seen;
  static inline HeadlessGame* game = nullptr;
  explicit EnemyFires(HeadlessGame& g) {
    seen.clear();
    game = &g;
    Enemy::fireRaised = [](Enemy*, float, float, float, int32_t) { seen.emplace_back(global->netRole, game->time()); };
  }
  ~EnemyFires() { Enemy::fireRaised = nullptr; }
  EnemyFires(const EnemyFires&) = delete;
  EnemyFires& operator=(const EnemyFires&) = delete;
  // The fire events on `r`, as times since `start`.
  static std::vector<double> on(NetRole* r, double start) {
    std::vector<double> t;
    for (auto& [role, at] : seen)
      if (role == r) t.push_back(at - start);
    return t;
  }
};
