#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "game/core/GameObject.h"

class HeadlessGame;
class HitSphere;
class NetRole;

// A target for shots that never dies: a world object standing still with one
// collision sphere in the enemies' shape layer, taking every hit and dealing
// nothing back. Every role makes its own copy in step (as a call that runs
// everywhere would), so the copies have the same ids and a hit the server
// reports finds the same sphere everywhere. It answers with the world
// object's class record and is not spawned through the registry, so it
// exists only in the runs that place it.
class StaticTarget : public GameObject {
 public:
  // One hit as the target's damage handler received it.
  struct Hit {
    NetRole* role;
    KezBase* attacker;
    int32_t damage;
    int32_t kindMask;
    Vector3 at;
  };

  // The damage handler: records the hit, tells `onHit`, and returns the
  // damage, or 0 when `immune` (the shot still has its impact).
  int32_t takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                     HitSphere* shape) override;

  // Places a target at (x, y) with a sphere of `radius` on every role of the
  // game, at a moment when the roles agree on the next id (between frames of
  // a game whose every frame is a network tick); it goes into the sequencer's
  // wave layer and its sphere into the enemies' shape layer. Returns the
  // server's copy, or null when a role has no game sequencer or the roles
  // would give it different ids.
  static StaticTarget* placeEverywhere(HeadlessGame& game, float x, float y, float radius);
  // Places a target made by the server alone: the clients (a late joiner and
  // a recording too) receive plain world objects with the sphere under the
  // same ids, enough for the server's hits to find their shapes; only the
  // server's copy records hits and has its sphere in the shape layer.
  // Returns it, or null without a game sequencer.
  static StaticTarget* placeByServer(HeadlessGame& game, float x, float y, float radius);
  // The copy of a role (by the server copy's id).
  static StaticTarget* copyOn(NetRole* role, const StaticTarget* serverCopy);

  HitSphere* sphere() const;

  std::vector<Hit> hits;
  bool immune = false;
  std::function<void(StaticTarget*, const Hit&)> onHit;
};
