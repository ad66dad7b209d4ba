#pragma once
#include <cstdint>

#include "game/weapons/SpecialObjectBase.h"

class RingStripMesh;

// The shield a ship gets when it arrives: a ring in its player's colour
// ("ring" frame = player id) that pulses about the ship and, in its last
// pi/8 s, bursts outwards and fades. It lives `life` seconds of its own
// countdown; only the server removes it (the network then removes it
// everywhere), and the server never draws it. While attached it shields the
// ship.
//
// Replication, after the world object's part: life (16-bit float). From a
// peer a life that is no finite number fails the packet.
class Ring : public SpecialObjectBase {
  KEZ_DECLARE_CLASS(Ring)
 public:
  // The last stretch of life in which the ring bursts (pi/8 s).
  static constexpr double BURST = 0.3926990926;
  static constexpr float SHIELD_LIFE = 3.0f;

  // Its own mesh: 64 segments at the richer detail, else 32.
  Ring();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // Every machine, once constructed: the ring takes its player's frame.
  void netPostReplicate() override;

  // Remote call (server and every client).
  void construct(PlayerInfo* player, double newLife);
  void local_construct(PlayerInfo* player, double newLife);

  double life = 0.0;
  RingStripMesh* mesh;  // the owned image
};

// construct: the owner (a player), life as a 16-bit float. From a peer a
// missing owner or a life that is no finite number is refused.
class RingConstructRPC : public TargetedRPC<Ring> {
  KEZ_DECLARE_CLASS(RingConstructRPC)
 public:
  RingConstructRPC(Ring* t = nullptr, PlayerInfo* o = nullptr, double l = 0.0) : TargetedRPC(3, t), owner(o), life(l) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(owner, life); }
  PlayerInfo* owner;
  double life;
};
