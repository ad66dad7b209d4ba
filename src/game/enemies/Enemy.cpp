/*
 * Holds the behaviour enemies share: a movement driver and carried-items list, the server's fire
 * schedule, damage and its scaling, the destroyed event with scoring and loot, and replication.
 * Changes that every machine must see go through call objects (setHitPoints, fire, hit, destroyed,
 * carryItem) whose execute runs the matching local_ or on… method. On the server, destruction
 * marks the enemy for deletion and moves its carried items to the pickup layer, rolling loot first
 * when the list is empty. hitTaken, fireRaised and destroyedRaised are optional observers that are
 * called only when set.
 */
#include "game/enemies/Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/PointsText.h"
#include "game/weapons/SuperMine.h"

KEZ_IMPLEMENT_CLASS(Enemy, "_051ea89e", GameObject);
KEZ_IMPLEMENT_CLASS(EnemySetupMotionRPC, "_d138fa06", RPC);
KEZ_IMPLEMENT_CLASS(EnemySetHitPointsRPC, "_46e46ca3", RPC);
KEZ_IMPLEMENT_CLASS(EnemyHitRPC, "_a4486ab0", RPC);
KEZ_IMPLEMENT_CLASS(EnemyFireRPC, "_bcb46619", RPC);
KEZ_IMPLEMENT_CLASS(EnemyDestroyedRPC, "_778f1a64", RPC);
KEZ_IMPLEMENT_CLASS(EnemyCarryItemRPC, "_1918f764", RPC);

// Null by default; each is tested before it is called.
void (*Enemy::hitTaken)(Enemy*, int32_t) = nullptr;
void (*Enemy::fireRaised)(Enemy*, float, float, float, int32_t) = nullptr;
void (*Enemy::destroyedRaised)(Enemy*) = nullptr;
void (*Enemy::stageChanged)(Enemy*, int32_t) = nullptr;

namespace {
constexpr int32_t DEBUG_ENEMIES = 0x100;
constexpr uint32_t DEBUG_TEXT_COLOUR = 0xFFFFFF00;
constexpr uint32_t DAMAGE_TEXT_COLOUR = 0xFFFF0000;
constexpr double DAMAGE_TEXT_SECONDS = 0.75;
constexpr int UNLOCK_DAMAGE_INDICATOR = 1;
constexpr int UNLOCK_SECRET_WEAPON = 4;

bool debugEnemies() { return kez && (kez->debugLevel & DEBUG_ENEMIES); }

// A held object goes through the world's destroy call while it is registered
// and a role runs; one made without a role (`owned`) is deleted here. A
// registered one outside a role's tick stays with its role, which deletes it
// with its world.
void endHeld(ObjectRef& held, bool owned) {
  KezBase* o = held.get();
  // The reference is cleared before the object ends, so it never names a freed object.
  held.set(nullptr);
  if (!o) return;
  if (!owned) {
    RootObject::endHeldObject(o);
    return;
  }
  // Detached first so its parent keeps no link to the deleted object.
  if (o->parent) o->parent->remove(o);
  delete o;
}
}  // namespace

Enemy::Enemy() {
  if (debugEnemies()) setImage(findSkin("debugGroup:0"));
  // Starting place before any construct call moves it.
  setPosition(0.0f, 512.0f, 0.0f);
}

Enemy::~Enemy() {
  // The carried items end before the driver.
  endHeld(carriedItems, ownsParts);
  endHeld(motion, ownsParts);
}

Vector3 Enemy::startDrift(float x, float y, float z, float speed, float heading) {
  this->heading = heading;
  headingDir = Vector3(std::cos(heading), std::sin(heading), 0.0f);
  setPosition(x, y, z);
  return Vector3(speed * headingDir.x, speed * headingDir.y, 0.0f);
}

NetRole* Enemy::role() { return currentRole(); }

GameController* Enemy::controller() { return GameController::current(); }

int32_t Enemy::playerCount() {
  NetRole* r = role();
  RootObject* root = RootObject::of(r);
  // Never below 1, so the player divisor in takeDamage is at least 1.
  return root ? std::max(root->countPlayers(), 1) : 1;
}

int32_t Enemy::planet() {
  GameController* gc = controller();
  return gc ? gc->planet : 0;
}

float Enemy::drawSpin() {
  const float r = float(kezRand()) / 32768.0f;
  const int sign = kezRand() % 2;
  // Magnitude in [0.25, 0.5), sign chosen by a second draw.
  return 0.25f * (1.0f + r) * (sign ? 1.0f : -1.0f);
}

bool Enemy::leftField(const Vector3& at, const Vector3& v, float halfWidth, float halfHeight) {
  // Beyond an edge counts only while moving outward or still, e.g. x = 600 with half-width 500 and
  // v.x = -10 is still in play.
  return (at.x > halfWidth && v.x >= 0.0f) || (at.x < -halfWidth && v.x <= 0.0f) ||
         (at.y > halfHeight && v.y >= 0.0f) || (at.y < -halfHeight && v.y <= 0.0f);
}

void Enemy::showOnClient(const std::function<void(const Vector3& at, float scale)>& show) {
  NetRole* r = role();
  // Runs only on client roles; the scale passed is the x scale.
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 at = position;
  show(at, scale.x);
}

void Enemy::removeOnceGone(const Vector3& v, float halfWidth, float halfHeight, bool whenOutOfView) {
  NetRole* r = role();
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  // With whenOutOfView true only a dead enemy is removed; with false leaving the field is enough.
  if ((!whenOutOfView || !isAlive()) && leftField(position, v, halfWidth, halfHeight)) deleteMe = 1;
}

bool driftValuesValid(const std::string& method, const char* name, const char* sizeWord, const Vector3& at,
                      float speed, float heading, float size) {
  // z is not checked; size must be above 0, so a scale of 0 drops the call.
  const bool ok = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(speed) && std::isfinite(heading) &&
                  std::isfinite(size) && size > 0.0f;
  if (!ok)
    NetLog::log(method, Kez::format("%s at (%g, %g), speed %g, heading %g, %s %g; the call is dropped.", name,
                                    double(at.x), double(at.y), double(speed), double(heading), sizeWord,
                                    double(size)));
  return ok;
}

MovementDriver* Enemy::getMovementDriver() const { return dynamic_cast<MovementDriver*>(motion.get()); }

// ---------------------------------------------------------------- set-up

void Enemy::setupMotion() {
  NetRole* r = role();
  // With no role the enemy owns its driver and list, and the destructor deletes them itself.
  ownsParts = r ? 0 : 1;
  auto* driver = new MovementDriver();
  if (r) r->registerObject(driver, 0);
  motion.set(driver);
  // The anchor exists before the driver is activated.
  driver->createAnchor();
  driver->netActivate();
  auto* list = new KezBase();
  if (r) r->registerObject(list, 0);
  carriedItems.set(list);
  // Only enemies marked counted add to the spawn count.
  if (counted)
    if (GameController* gc = controller()) gc->waveStats.enemiesSpawned += 1;
}

int32_t Enemy::scaleByPlanet(int32_t base, int32_t perPlanet) {
  // Planet 0 or 1 gives the base; planet 4 with (1000, 200) gives 1600.
  return base + perPlanet * std::max(0, planet() - 1);
}

void Enemy::followMotion(double time, double dt, bool keepAngle) {
  MovementDriver* driver = getMovementDriver();
  if (!driver) return;
  driver->tick(time, dt);
  setPosition(driver->worldPosition.x, driver->worldPosition.y, driver->worldPosition.z);
  // keepAngle lets a subclass keep its own rotation while following the place.
  if (!keepAngle) setAngle(driver->worldAngle);
}

void Enemy::setLoot(int kind, float chance, int32_t count) {
  // Kinds outside the table are ignored.
  if (kind < 0 || kind >= LOOT_KINDS) return;
  lootChance[kind] = chance;
  lootCount[kind] = count;
}

void Enemy::netPostReplicate() {
  // Made once; without a controller it is tried again on the next replication.
  if (proxiesMade) return;
  if (GameController* gc = controller()) {
    createShapeProxies(&gc->enemyTargets);
    proxiesMade = 1;
  }
}

// ---------------------------------------------------------------- the tick

void Enemy::tick(double time, double dt) {
  // Only the server runs the schedule; clients learn of shots through the fire call.
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    MovementDriver* driver = getMovementDriver();
    // A finished driver with no children left means the path is done.
    if (driver && driver->removeWhenDone && !driver->firstChild) deleteMe = 1;
    if (minFireDelay > 0.0) {
      // A nextFireTime of 0 means the schedule has not started: the first shot waits
      // firstFireDelay or a random delay between min and max.
      if (nextFireTime == 0.0) {
        if (firstFireDelay > 0.0) {
          nextFireTime = time + firstFireDelay;
        } else {
          const double rnd = kezRand() / 32768.0;
          nextFireTime = time + minFireDelay + (maxFireDelay - minFireDelay) * rnd;
        }
      } else if (time > nextFireTime) {
        fire(position.x, position.y, position.z, 0);
        shotCounter += 1;
        // E.g. four shots 0.25 s apart: fired at t, t+0.25, t+0.5, t+0.75, then the counter resets
        // and the next burst waits the long delay.
        if (shotCounter < burstCount) {
          nextFireTime = time + burstGap;
        } else {
          shotCounter = 0;
          const double rnd = kezRand() / 32768.0;
          nextFireTime = time + minFireDelay + (maxFireDelay - minFireDelay) * rnd;
        }
      }
    }
  }
  KezBase::tick(time, dt);
}

void Enemy::render() {
  GameObject::render();
  if (!debugEnemies()) return;
  if (MovementDriver* driver = getMovementDriver()) driver->render();
  if (global && global->fonts[2])
    global->fonts[2]->drawTextAt(position.x, position.y, position.z, DEBUG_TEXT_COLOUR, 0,
                                 Kez::format("%d", hitPoints).c_str());
}

// ---------------------------------------------------------------- damage

int32_t Enemy::takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                          HitSphere* shape) {
  // A dead enemy takes no more damage, so destroyed runs once per death.
  if (hitPoints <= 0) return 0;
  double d = double(damage) * double(shape ? shape->damageFactor : 1.0f);
  if (kindMask & immuneMask) d = 0.0;
  if (kindMask & resistantMask) d *= 0.85;
  if (kindMask & vulnerableMask) d *= 1.25;
  GameController* gc = controller();
  const int32_t difficulty = gc ? gc->getDifficulty() : 0;
  // E.g. difficulty 2 divides by 3.
  d /= double(difficulty + 1);
  // E.g. 100 damage, resistant: 85; difficulty 1: 42.5; two players: /1.5, giving 28.
  d /= double(playerCount() - 1) * 0.5 + 1.0;
  // A factor or damage that is no number, or below zero, deals nothing; one
  // beyond the hit points' range deals the most there is.
  if (!(d > 0.0)) d = 0.0;
  if (d > double(MAX_DAMAGE)) d = double(MAX_DAMAGE);
  const int32_t dealt = int32_t(d);
  // Damage beyond the remaining hit points is not counted as done.
  if (gc) gc->waveStats.damageDone += std::min(dealt, hitPoints);
  // Subtracts in 64 bits and clamps at INT32_MIN, so a large hit cannot wrap to positive.
  hitPoints = int32_t(std::max<int64_t>(int64_t(hitPoints) - dealt, INT32_MIN));
  if (hitTaken) hitTaken(this, dealt);
  // The hit event goes out only when something was dealt.
  if (dealt > 0) hit(x, y, z, hitPoints <= 0);
  if (hitPoints <= 0) destroyed(attacker);
  NetRole* r = role();
  // The damage number is shown only on clients with the damage indicator unlocked.
  if (r && r->isClient() && dealt > 0 && global && global->profiles.getCurrentProfile().isOptionEnabled(UNLOCK_DAMAGE_INDICATOR)) {
    const std::string text = Kez::format("%d", dealt);
    EffectKit::addToEffectLayer(
        [&]() -> KezBase* { return new PointsText(x, y, z, text, DAMAGE_TEXT_COLOUR, DAMAGE_TEXT_SECONDS); });
  }
  return dealt;
}

void Enemy::onHit(float, float, float, bool) {}

void Enemy::onFire(float, float, float, int32_t) {}

void Enemy::onDestroyed(KezBase* attacker) {
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    MovementDriver* driver = getMovementDriver();
    // An enemy whose driver hangs under a group tells the group it is gone.
    if (auto* group = driver ? dynamic_cast<EnemyGroup*>(driver->parent.get()) : nullptr)
      group->noteMemberDestroyed(this);
    deleteMe = 1;
    // Items leave only on the server; clients receive them through the calls this makes.
    dropCarriedItems();
  }
  auto* shooter = dynamic_cast<GameObject*>(attacker);
  // Scores go to the attacker's owner when that owner is a player.
  if (auto* player = shooter ? dynamic_cast<PlayerInfo*>(shooter->owner.get()) : nullptr) {
    player->addScore(calcPoints());
    player->registerKill();
  }
  GameController* gc = controller();
  // A mine's kills make no streak bonus for the rest of the wave.
  if (gc && dynamic_cast<SuperMine*>(attacker)) gc->mineKills += 1;
  // Only counted enemies add to the kill counts.
  if (counted && gc) {
    gc->waveStats.enemiesKilled += 1;
    gc->countedKills += 1;
  }
}

// ---------------------------------------------------------------- loot

void Enemy::dropCarriedItems() {
  KezBase* list = carriedItems.get();
  if (!list) return;
  // An empty list gets its loot rolled at death.
  if (!list->firstChild) rollLoot();
  GameController* gc = controller();
  KezBase* pickups = gc ? gc->getLayer(GameController::PICKUP_LAYER) : nullptr;
  // Each item moves to the pickup layer; with none, the loop stops at the first item still in the
  // list so it cannot spin forever.
  while (KezBase* item = list->firstKezChild()) {
    list->netRemoveChild(item);
    if (pickups) pickups->netAddChild(item);
    else if (item->parent == list) break;  // nowhere to put it: it stays carried
  }
}

int32_t Enemy::rollCoinType() {
  const float first = float(kezRand()) / 32768.0f;
  const float second = float(kezRand()) / 32768.0f;
  int32_t type = 0;
  // The second draw overrides the first: 0.0625 gives type 2, otherwise about 23% give type 1.
  if (first < 0.25f) type = 1;
  if (second < 0.0625f) type = 2;
  return type;
}

int32_t Enemy::highestGiftType() {
  const int32_t p = planet();
  int32_t highest = 2;
  if (p >= 2) highest += 1;
  if (p >= 3) highest += 1;
  if (p >= 4) highest += 1;
  // Planet 1 gives 2, planet 4 gives 5, and planet 5 gives 6 only with the secret weapon unlocked.
  if (p >= 5 && global && global->profiles.getCurrentProfile().isOptionEnabled(UNLOCK_SECRET_WEAPON)) highest += 1;
  return std::min(highest, 6);
}

void Enemy::rollLoot() {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* list = carriedItems.get();
  // Loot needs a role to register items and a list to hold them.
  if (!r || !list) return;
  const int32_t players = playerCount();
  const Vector3 at = position;
  for (int k = 0; k < LOOT_KINDS; ++k) {
    if (lootChance[k] <= 0.0f) continue;
    const float roll = float(kezRand()) / 32768.0f;
    // One roll per kind decides all of that kind's items.
    if (roll >= lootChance[k]) continue;
    for (int32_t n = 0; n < lootCount[k]; ++n) {
      // Read per item; powerups stop at one per player and gifts at two per player, both against
      // the powerup count.
      const int32_t released = gc ? gc->waveStats.powerupsSpawned : 0;
      if (k == 0) {
        if (released >= players) continue;
        auto* item = new CollectiblePowerup();
        r->registerObject(item, 0);
        item->spawn(at);
        item->netActivate();
        list->netAddChild(item);
        continue;
      }
      if (k == 1) {
        if (released >= 2 * players) continue;
        // A gift type from 0 to the highest allowed, inclusive.
        const int32_t type = int32_t(kezRand() % uint32_t(highestGiftType() + 1));
        auto* item = new CollectibleGift();
        r->registerObject(item, 0);
        item->spawn(type, at);
        item->netActivate();
        list->netAddChild(item);
        continue;
      }
      // Kind 3 makes nothing.
      if (k == 3) continue;
      if (k == 4 || k == 5) {
        // Kind 4 is always coin type 2.
        const int32_t type = k == 5 ? rollCoinType() : 2;
        auto* item = new CollectibleCoin();
        r->registerObject(item, 0);
        item->spawn(type, at);
        item->netActivate();
        // Coins and food reach the list through the carry call; powerups and gifts are added
        // directly.
        carryItem(item);
        continue;
      }
      static const int32_t FOOD_OF_KIND[LOOT_KINDS] = {0, 0, 1, 0, 0, 0, 8, 7, 6, -1, 0};
      int32_t type = FOOD_OF_KIND[k];
      // Kind 9 draws a food type from 2 to 5.
      if (k == 9) type = 2 + int32_t(kezRand() % 4);
      auto* item = new CollectibleFood();
      r->registerObject(item, 0);
      item->spawn(type, at);
      item->netActivate();
      carryItem(item);
    }
    // One of the first three kinds at most: once one is rolled the others
    // are not tried, even when its items were all held back.
    if (k < 3) k = 3;
  }
}

void Enemy::local_carryItem(KezBase* item) {
  if (KezBase* list = carriedItems.get()) list->netAddChild(item);
}

// ---------------------------------------------------------------- calls

void Enemy::setHitPoints(int32_t n) {
  EnemySetHitPointsRPC m(this, n);
  m.run();
}

void Enemy::local_setHitPoints(int32_t n) {
  hitPoints = n;
  // Every hit-point setting adds to the wave's damage total.
  if (GameController* gc = controller()) gc->waveStats.damageTotal += n;
}

void Enemy::fire(float x, float y, float z, int32_t value) {
  EnemyFireRPC m(this, Vector3(x, y, z), value);
  m.run();
}

void Enemy::hit(float x, float y, float z, bool killed) {
  EnemyHitRPC m(this, Vector3(x, y, z), killed);
  m.run();
}

void Enemy::destroyed(KezBase* attacker) {
  EnemyDestroyedRPC m(this, attacker);
  m.run();
}

void Enemy::carryItem(KezBase* item) {
  EnemyCarryItemRPC m(this, item);
  m.run();
}

// ---------------------------------------------------------------- replication

void Enemy::serialize(Packet& packet) {
  GameObject::serialize(packet);
  KezBase* list = carriedItems.get();
  KezBase* driver = motion.get();
  packet.doPointer2(&list);
  packet.doPointer2(&driver);
  int32_t hp = hitPoints;
  packet.doInt(&hp);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // The list must be a plain KezBase, the driver a MovementDriver, and the driver must not draw
  // the enemy.
  if ((list && list->getClassInfo() != &KezBase::classInfo) || (driver && !dynamic_cast<MovementDriver*>(driver)) ||
      drawingWouldLoop(this, driver)) {
    NET_LOG("An enemy's copy names a carried-items list or driver of the wrong kind, or a driver that draws the enemy; refused.");
    packet.fail();
    return;
  }
  // Stored only after every check has passed, so a refused copy changes nothing.
  carriedItems.set(list);
  motion.set(driver);
  hitPoints = hp;
}

void EnemySetHitPointsRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&hitPoints);
}

void EnemyHitRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doBool(&killed);
}

// A missing target or a non-finite point drops the hit.
bool EnemyHitRPC::isValid() const { return target && finite(point); }

void EnemyFireRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doInt(&value);
}

bool EnemyFireRPC::isValid() const { return target && finite(point); }

void EnemyFireRPC::execute() {
  // The observer sees the shot before the enemy's own handler.
  if (Enemy::fireRaised) Enemy::fireRaised(target, point.x, point.y, point.z, value);
  target->onFire(point.x, point.y, point.z, value);
}

void EnemyDestroyedRPC::execute() {
  if (Enemy::destroyedRaised) Enemy::destroyedRaised(target);
  target->onDestroyed(attacker);
}

void EnemyDestroyedRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &attacker);
}

void EnemyCarryItemRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &item);
}

bool EnemyCarryItemRPC::isValid() const {
  // A target without a carried list cannot take items.
  if (!target || !target->getCarriedItems()) return false;
  // Only a collectible can be carried, and never what holds the list.
  bool ok = dynamic_cast<Collectible*>(item) != nullptr;
  // Walks up from the list through its parents; the item may not be the list or any holder above
  // it.
  for (BasicLink* up = target->getCarriedItems(); ok && up; up = up->parent)
    if (up == item) ok = false;
  if (!ok) NET_LOG("A carried item that is no collectible; the call is dropped.");
  return ok;
}
