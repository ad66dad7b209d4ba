/*
 * A scooter enemy worth 1000 points, drawn from the "scooter" sheet. Construction sets up its
 * motion, 100 hit points and one hit sphere. Each tick it follows its driver; on clients it then
 * shows the frame of its heading and drops a grey smoke puff every smokeInterval seconds, all
 * before the enemy's tick.
 */
#include "game/enemies/Scooter.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameMath.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SmokeEmitter.h"

KEZ_IMPLEMENT_CLASS(Scooter, "_e427e1bf", Enemy);
KEZ_IMPLEMENT_CLASS(ScooterConstructRPC, "_06f85967", RPC);

Scooter::Scooter() {
  basePoints = 1000;
  frames = EffectKit::sheet("scooter");
}

// Example with 3 frames: the step is a quarter turn, so a wrapped heading of 1.6π lands in sector
// 3, which folds back to frame 0; a negative index is brought into range by adding frames.
int32_t Scooter::frameForHeading(float h, int32_t frames) {
  if (frames <= 0) return 0;
  const float step = TWO_PI / float(frames + 1);
  int32_t i = int32_t(wrapAngle(h) / step);
  i %= frames;
  if (i < 0) i += frames;
  return i;
}

void Scooter::construct() {
  ScooterConstructRPC m(this);
  m.run();
}

void Scooter::local_construct() {
  setupMotion();
  setHitPoints(100);
  addHitSphere(Vector3(0.0f, -8.0f, 0.0f), 16.0f);
}

void Scooter::tick(double time, double dt) {
  MovementDriver* driver = getMovementDriver();
  followMotion(time, dt, true);
  NetRole* r = role();
  if (driver && r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    const float h = wrapAngle(driver->worldAngle);
    const int32_t n = frames ? int32_t(frames->skins.size()) : 0;
    const int32_t i = frameForHeading(h, n);
    if (n > 0) setImage(frames->skins[size_t(i)]);
    smokeTimer += dt;
    if (smokeTimer >= smokeInterval) {
      // Reset rather than carried over, so at most one puff comes out per tick.
      smokeTimer = 0.0;
      const float step = TWO_PI / float(n + 1);
      // The puff goes opposite the shown frame's direction, on an ellipse 25 wide and 15 high, 6
      // units down.
      const float a = float(i) * step + PI;
      const Vector3 at = driver->worldPosition;
      const bool upwards = h >= 0.0f && h < PI;
      EffectKit::addToLayer(upwards ? GameController::EFFECT_LAYER : GameController::BANNER_LAYER, upwards,
                            [&]() -> KezBase* {
                              return new SmokeEmitter(1, at.x + 25.0f * std::cos(a), at.y + 15.0f * std::sin(a) - 6.0f,
                                                      at.z, 10.0f, 12.0f, h + PI, PI / 64.0f, 2.0, 2.0, 1.0f, 1.0f,
                                                      0xFF808080);
                            });
    }
  }
  Enemy::tick(time, dt);
}
