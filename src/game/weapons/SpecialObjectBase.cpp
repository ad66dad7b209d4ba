/*
 * Resolves a special object's owner to a player, and then to that player's ship, through
 * dynamic_cast, so an owner that is no PlayerInfo yields null. Also holds the set-owner call's
 * wire form: the target, then the owner reference.
 */
#include "game/weapons/SpecialObjectBase.h"

#include "game/play/PlayerInfo.h"

KEZ_IMPLEMENT_CLASS(SpecialObjectBase, "_91fd4ac6", GameObject);
KEZ_IMPLEMENT_CLASS(SpecialObjectBaseSetOwnerRPC, "_28128eae", RPC);

PlayerInfo* SpecialObjectBase::getPlayer() const { return dynamic_cast<PlayerInfo*>(owner.get()); }

PlayerObject* SpecialObjectBase::getShip() const {
  PlayerInfo* player = getPlayer();
  return player ? player->getShip() : nullptr;
}

int32_t SpecialObjectBase::ownerFrame() const {
  PlayerInfo* player = getPlayer();
  const int32_t id = player ? player->playerID : 0;
  // A missing player counts as id 0, and ids such as -1 or 5 also give frame 0.
  return id >= 0 && id < 4 ? id : 0;
}

void SpecialObjectBaseSetOwnerRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
}
