#include "game/weapons/Collectible.h"

#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/weapons/EffectKit.h"

KEZ_IMPLEMENT_CLASS(Collectible, "_c634e482", GameObject);

void Collectible::drawBurst(float& angle, float& speed) {
  NetRole* r = global ? global->netRole : nullptr;
  const float a = r ? r->netRandom.getF(EffectKit::TWO_PI) : 0.0f;
  const float s = r ? r->netRandom.getF(200.0f) : 0.0f;
  angle = a;
  speed = s + 100.0f;
}
