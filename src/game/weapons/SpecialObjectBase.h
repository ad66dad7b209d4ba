#pragma once
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"
#include "game/play/ShipKit.h"

class PlayerInfo;
class PlayerObject;

// Base of the replicated objects that attach themselves to a player: they
// follow the player's ship, may be drawn beneath it (drawBeneathOwner) and
// may shield it (shieldsOwner: while attached, the ship takes no damage and
// skips its collision test). The ship keeps them in its attachments.
class SpecialObjectBase : public ShipAttachment {
  KEZ_DECLARE_CLASS(SpecialObjectBase)
 public:
  SpecialObjectBase() = default;

  // The owning player and its ship, or null (a special object whose owner or
  // ship is missing skips what needs them).
  PlayerInfo* getPlayer() const;
  PlayerObject* getShip() const;
  // The owner's player id as a frame number of the player sheets: ids outside
  // 0..3 take frame 0.
  int32_t ownerFrame() const;
};

// Registered; nothing sends it (the local form is used directly).
class SpecialObjectBaseSetOwnerRPC : public TargetedRPC<SpecialObjectBase> {
  KEZ_DECLARE_CLASS(SpecialObjectBaseSetOwnerRPC)
 public:
  SpecialObjectBaseSetOwnerRPC(SpecialObjectBase* t = nullptr, KezBase* o = nullptr) : TargetedRPC(3, t), owner(o) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setOwner(owner); }
  KezBase* owner;
};
