#include "game/enemies/RaygunEnemy.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/net/NetLog.h"
#include "game/net/NetRandom.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletTaperBeamVesk.h"

KEZ_IMPLEMENT_CLASS(RaygunEnemy, "_88651375", Enemy);
KEZ_IMPLEMENT_CLASS(RaygunEnemyConstructRPC, "_f2bbac1d", RPC);
KEZ_IMPLEMENT_CLASS(RaygunEnemyFireRPC, "_43037790", RPC);

namespace {
// Pointing down.
constexpr float DOWN = 4.712389f;
// The beam's full opening (pi / 16) and its rate.
constexpr float RAYGUN_BEAM_OPENING = 0.19634955f;
constexpr double RAYGUN_BEAM_RATE = 0.75;
}  // namespace

RaygunEnemy::RaygunEnemy() { setImage(findSkin("veskRaygun:0")); }

float RaygunEnemy::sway(float x) { return -110.0f * std::cos(x * PI / 1000.0f); }

bool RaygunEnemy::stretchValid(float lo, float hi) { return std::isfinite(lo) && std::isfinite(hi) && lo <= hi; }

// ---------------------------------------------------------------- calls

void RaygunEnemy::construct(float newXMin, float newXMax) {
  // The wire's 16-bit floats would turn an end that is no number into a
  // finite one: such a stretch is dropped before it is sent.
  if (!stretchValid(newXMin, newXMax)) {
    NET_LOG("Ray gun construct with the stretch %g..%g; the call is dropped.", newXMin, newXMax);
    return;
  }
  RaygunEnemyConstructRPC m(this, newXMin, newXMax);
  m.run();
}

void RaygunEnemy::local_construct(float newXMin, float newXMax) {
  NetRole* r = role();
  setupMotion();
  xMin = newXMin;
  xMax = newXMax;
  setAngle(DOWN);
  // Two shared draws, in this order on every machine: the start, then the
  // first delay.
  const float startX = r ? r->netRandom.getF(xMax - xMin) : 0.0f;
  if (MovementDriver* driver = getMovementDriver())
    driver->setPlacement(Vector3(xMin + startX, ROAM_Y, 0.0f), 0.0f, 1.0f);
  addHitSphere(Vector3(48.0f, 0.0f, 0.0f), 24.0f);
  const float wait = r ? r->netRandom.getF(1.0f) : 0.0f;
  local_setState(STATE_MOVE, double(wait) + FIRST_DELAY_MIN);
}

void RaygunEnemy::fire(float x, float y, float z, int32_t value) {
  RaygunEnemyFireRPC m(this, Vector3(x, y, z), value);
  m.run();
}

// ---------------------------------------------------------------- tick and states

void RaygunEnemy::tick(double time, double dt) {
  MovementDriver* driver = getMovementDriver();
  if (driver) {
    // Twice a frame: its moves run at twice their nominal speed.
    driver->tick(time, dt);
    driver->tick(time, dt);
    const Vector3 m = driver->worldPosition;
    setPosition(m.x, m.y + sway(m.x), m.z);
  }
  NetRole* r = role();
  if (r && r->isServer && driver && state == STATE_MOVE && driver->getQueuedCount() == 0) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    local_setState(STATE_CHARGE, 0.0);
  }
  Enemy::tick(time, dt);
}

void RaygunEnemy::onStateEntered() {
  NetRole* r = role();
  switch (state) {
    case STATE_MOVE: {
      const float x = xMin + (r ? r->netRandom.getF(xMax - xMin) : 0.0f);
      MovementDriver* driver = getMovementDriver();
      if (!r || !driver) return;
      auto* move = new MovementToTarget();
      r->registerObject(move, 0);
      move->start(ROAM_SPEED, false, x, ROAM_Y, 0.0f);
      move->netActivate();
      driver->netAddChild(move);
      break;
    }
    case STATE_CHARGE:
      if (r && !r->isServer) {
        RoleFlagScope clientSide(r->bExecutesOnServer, 0);
        playSound(findSound("veskBeamCharge"), position);
      }
      // Every machine: the server runs the delay, the clients wait for it.
      local_setState(STATE_FIRE, CHARGE_SECONDS);
      break;
    case STATE_FIRE:
      // The server's place goes to every machine with the call, so each
      // makes the same beam under the same id: a client reaches this state
      // a little later, when the egg above may have moved on.
      if (r && r->isServer) {
        RoleFlagScope serverSide(r->bExecutesOnClient, 0);
        fire(position.x, position.y, position.z, 1);
      }
      local_setState(STATE_REST, 0.0);
      break;
    case STATE_REST:
      local_setState(STATE_MOVE, REST_SECONDS);
      break;
    default:
      break;
  }
}

void RaygunEnemy::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  if (!r || !layer) return;
  auto* beam = new BulletTaperBeamVesk();
  r->registerObject(beam, 0);
  beam->launch(this, x, y - BEAM_DROP, z, DOWN, RAYGUN_BEAM_OPENING, RAYGUN_BEAM_RATE);
  beam->netActivate();
  layer->netAddChild(beam);
}

// ---------------------------------------------------------------- replication

void RaygunEnemy::serialize(Packet& packet) {
  Enemy::serialize(packet);
  TimedState::serialize(packet);
  float lo = xMin, hi = xMax;
  packet.doFloat16(&lo);
  packet.doFloat16(&hi);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!stretchValid(lo, hi)) {
    NET_LOG("A ray gun's copy with the stretch %g..%g; refused.", lo, hi);
    packet.fail();
    return;
  }
  xMin = lo;
  xMax = hi;
}

void RaygunEnemyConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&xMin);
  p->doFloat16(&xMax);
}

bool RaygunEnemyConstructRPC::isValid() const {
  if (!target || target->motion.get()) return false;
  if (RaygunEnemy::stretchValid(xMin, xMax)) return true;
  NET_LOG("Ray gun construct with the stretch %g..%g; the call is dropped.", xMin, xMax);
  return false;
}
