#pragma once
#include <cstdint>

class KezBase;

// The running game as the ground sees it: the difficulty that scales an
// object's points and the layer of shapes the enemies' side offers to the
// players' collisions. The game's controller implements it; the layer above
// sets `find` when the program loads, so a world of ground objects alone has
// no arena (points unscaled, no player collisions).
class Arena {
 public:
  // The arena of the role that runs, or null.
  static Arena* current() { return find ? find() : nullptr; }
  // Where the running arena is found; null until the layer above sets it.
  static inline Arena* (*find)() = nullptr;

  // 0..2.
  virtual int32_t getDifficulty() const = 0;
  // The shape proxies of the enemies' side, one child each.
  virtual KezBase& enemyShapes() = 0;

 protected:
  ~Arena() = default;
};
