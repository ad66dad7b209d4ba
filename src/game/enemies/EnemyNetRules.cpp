#include <functional>

#include "game/enemies/Enemy.h"
#include "game/net/KezBaseRPC.h"

namespace {
// An enemy draws its motion driver besides its children.
void enemyDrawnReferences(const KezBase* o, const std::function<void(const KezBase*)>& visit) {
  if (auto* enemy = dynamic_cast<const Enemy*>(o)) visit(enemy->motion.get());
}

const bool installed = [] {
  addDrawnReferences(&enemyDrawnReferences);
  return true;
}();
}  // namespace
