#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

// An enemy whose members are its children: a formation that flies as one
// body, or a boss of several parts. The group follows its own driver and
// carries its members in its frame; each member is a whole enemy. It notes
// each member destroyed and, when it ends, gives every player the "Pecking
// order" bonus when more than three members fell, each while it was the
// group's first child. The group itself is not counted in the wave's
// statistics of enemies.
//
// From a peer, addMember must name an enemy that is neither the group nor
// one of the group's ancestors, nor already a member of a group.
class EnemyGroup : public Enemy {
  KEZ_DECLARE_CLASS(EnemyGroup)
 public:
  EnemyGroup();

  // Follows the driver (the angle unless its mode is 4); on the server ends
  // the group when it is empty (with removeWhenEmpty) or its path is over,
  // with the bonus; then the enemy's tick, which ticks the members.
  void tick(double time, double dt) override;
  // Stores the flag and sends it to every member.
  void setFlag(uint8_t flag) override;

  virtual bool isEmpty() const { return firstChild == nullptr; }
  void noteMemberDestroyed(Enemy* member);
  // Appends the member and makes its driver follow the group.
  virtual void local_addMember(Enemy* member);
  void local_construct();

  // Remote calls (server and every client).
  void construct();
  void addMember(Enemy* member);

  // Whether `member` may join this group (see the class comment).
  bool mayAdd(const Enemy* member) const;

  uint8_t removeWhenEmpty = 1;
  uint8_t bonusWhenCleared = 1;
  int32_t destroyedCount = 0;
  uint8_t destroyedInOrder = 1;
};

class EnemyGroupConstructRPC : public TargetedRPC<EnemyGroup> {
  KEZ_DECLARE_CLASS(EnemyGroupConstructRPC)
 public:
  explicit EnemyGroupConstructRPC(EnemyGroup* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

class EnemyGroupAddMemberRPC : public TargetedRPC<EnemyGroup> {
  KEZ_DECLARE_CLASS(EnemyGroupAddMemberRPC)
 public:
  EnemyGroupAddMemberRPC(EnemyGroup* t = nullptr, Enemy* m = nullptr) : TargetedRPC(3, t), member(m) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    rpcDoReference(p, &member);
  }
  bool isValid() const override;
  void execute() override { target->local_addMember(member); }
  Enemy* member;
};

// Registered; the game sends the flag through the world object's own call.
class EnemyGroupSetFlagRPC : public TargetedRPC<EnemyGroup> {
  KEZ_DECLARE_CLASS(EnemyGroupSetFlagRPC)
 public:
  EnemyGroupSetFlagRPC(EnemyGroup* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doBool(&flag);
  }
  void execute() override { target->setFlag(flag ? 1 : 0); }
  bool flag;
};
