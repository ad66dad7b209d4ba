#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ObjectRef.h"
#include "engine/Renderable.h"
#include "game/core/GameObject.h"
#include "game/core/InterpolatedVector.h"
#include "game/net/RPC.h"
#include "game/play/ShipKit.h"
#include "game/widgets/SpeechBubble.h"

class PlayerInfo;
class Skin;

// The ship a player flies, on every machine, owned by the player's
// PlayerInfo. The server moves it by the input the player's client sent and
// keeps it in its area; the player's own client predicts it ahead of the
// server's word, the other clients smooth it. It carries the weapon (its type
// and level), attachments such as the arrival ring, one collision sphere, a
// banking sprite and an indicator of the server's view, and lives through five
// timed states: 1 entering, 2 arriving, 3 flying, 4 dying, 5 out.
//
// Replication, after the world object's part: the timed state; attachments,
// weapon and launcher (object references); serverPos (two 16-bit floats);
// heatLeft, heatRecovery (16-bit floats); bOverheated (bit). From a peer: an
// attachments node that is the ship itself, or a weapon or launcher of
// another class, fails the packet.
class PlayerObject : public GameObject {
  KEZ_DECLARE_CLASS(PlayerObject)
 public:
  enum State { STATE_ENTERING = 1, STATE_ARRIVING = 2, STATE_FLYING = 3, STATE_DYING = 4, STATE_OUT = 5 };
  static constexpr float SPHERE_RADIUS = 18.0f;
  static constexpr int32_t WEAPON_TYPES = 7;

  PlayerObject();
  // The attachments, the weapon and the launcher go with the ship (through
  // the network while they are registered).
  ~PlayerObject() override;

  void tick(double time, double dt) override;
  // Only while arriving or flying.
  void render() override;
  // Post-create set-up on every machine: proxies of the shapes in the
  // players' shape layer, the smoothing starts at the server position.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  // Outside flying, or while shielded, nothing; otherwise the ship dies at
  // once and the damage is returned.
  int32_t takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                     HitSphere* shape) override;
  void onStateEntered() override;
  // Ramming: each side takes 5000 of kind 1 from the other.
  void onCollision(HitSphere* ownShape, HitSphere* otherShape) override;

  // The weapon's type and level in a saved game; reading never gives back
  // more than the profile's saved level.
  virtual void serializeProgress(int32_t part, Packet* packet);
  // Clients: the text beside the ship and the sound "speechBeep".
  virtual void say(int32_t kind, const std::string& text, float duration);
  virtual void local_setServerPosition(const Vector3& pos, bool moved);

  // Flying and (ignoreOverheat or not overheated): the weapon may fire.
  bool isActive(bool ignoreOverheat) const;
  // Some attachment shields the ship.
  bool isShielded() const;
  void clampToArea();
  PlayerInfo* getPlayer() const;
  // What the display and the saved games read of the weapon: its type (7,
  // none, without a weapon) and level (-1 without one).
  ShipWeapon* getWeapon() const;
  int32_t getWeaponType() const;
  int32_t getWeaponLevel() const;
  // The state entered at once on every machine (the same way a delayed
  // change ends).
  void enterState(int32_t newState);

  // Remote calls (target: the ship).
  void setPlayerInfo(PlayerInfo* player);  // server and clients
  void setThrust(float amount, float decay);
  void rpcSay(int32_t kind, const std::string& text, float duration);  // clients only
  void setServerPosition(const Vector3& pos, bool moved);             // clients only
  void warpTo(const Vector3& pos);
  void setHeat(float value);
  void setOverheated(bool flag);
  void setWeapon(int32_t type, int32_t level);

  void local_setPlayerInfo(PlayerInfo* player);
  void local_setThrust(float amount, float decay);
  void local_warpTo(const Vector3& pos);
  void local_setHeat(float value);
  void local_setHeatRecovery(float value) { heatRecovery = value; }
  void local_setOverheated(bool flag);
  void local_setWeapon(int32_t type, int32_t level);

  float heatLeft = 1.0f;
  float heatRecovery = 0.35f;
  uint8_t bOverheated = 0;
  // The current weapon (a ShipWeapon).
  ObjectRef weapon;
  // The flying area: -380..380 x -210..240 on the game field.
  float areaMinX, areaMaxY, areaMaxX, areaMinY;
  Renderable bankSprite;
  // The missile launcher (its ShipLauncher's object).
  ObjectRef launcher;
  ObjectRef attachments;
  Renderable sideSpriteLeft, sideSpriteRight;
  Renderable predictorSprite;
  float bank = 0.0f;
  Skin* shipSkin = nullptr;
  // The ship's place as the server computes it (the kick is added for drawing).
  Vector3 serverPos;
  // Clients: another player's ship glides to each place the server sends.
  InterpolatedVector smoothedPos;
  float thrustDecay = 0.0f;
  float thrustLeft = 0.0f;
  float thrust = 0.0f;
  // What the player says, beside the ship; kept for the next text.
  SpeechBubble speechBubble{0};
  // The engine flame in the player's colour, 12 below the ship. Made last of
  // the members, by the weapons' kit (none without a kit).
  std::unique_ptr<ShipExhaust> exhaust{ShipKit::installed ? ShipKit::installed->makeExhaust() : nullptr};

 private:
  // The kick of setThrust at its current strength, added to serverPos.
  Vector3 kick() const;
  // Every child of `attachments` removed on every machine.
  void removeAttachments();
  void setShapesActive(bool flag);
  // The shield ring of an arriving ship, on every machine.
  void addArrivalRing();
  // The attachments drawn beneath the ship (true) or above it.
  void renderAttachments(bool beneath);
  // Skins of "spaceship" (its frames bank the ship).
  int32_t bankFrameCount = 0;
};

class PlayerObjectSetPlayerInfoRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSetPlayerInfoRPC)
 public:
  PlayerObjectSetPlayerInfoRPC(PlayerObject* t = nullptr, PlayerInfo* p = nullptr) : TargetedRPC(3, t), player(p) {}
  void serialize(Packet* p) override;
  // Once: a ship already given a player is not given another.
  bool isValid() const override;
  void execute() override { target->local_setPlayerInfo(player); }
  PlayerInfo* player;
};

class PlayerObjectSetThrustRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSetThrustRPC)
 public:
  PlayerObjectSetThrustRPC(PlayerObject* t = nullptr, float a = 0.0f, float d = 0.0f)
      : TargetedRPC(3, t), amount(a), decay(d) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setThrust(amount, decay); }
  float amount;
  float decay;
};

class PlayerObjectSayRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSayRPC)
 public:
  static constexpr int MAX_TEXT = 256;
  PlayerObjectSayRPC(PlayerObject* t = nullptr, int32_t k = 0, std::string s = {}, float d = 0.0f)
      : TargetedRPC(2, t), kind(k), text(std::move(s)), duration(d) {}
  void serialize(Packet* p) override;
  void execute() override { target->say(kind, text, duration); }
  int32_t kind;
  std::string text;
  float duration;
};

class PlayerObjectSetServerPositionRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSetServerPositionRPC)
 public:
  PlayerObjectSetServerPositionRPC(PlayerObject* t = nullptr, const Vector3& p = Vector3(), bool m = false)
      : TargetedRPC(2, t), pos(p), moved(m) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setServerPosition(pos, moved); }
  Vector3 pos;
  bool moved;
};

class PlayerObjectWarpToRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectWarpToRPC)
 public:
  PlayerObjectWarpToRPC(PlayerObject* t = nullptr, const Vector3& p = Vector3()) : TargetedRPC(3, t), pos(p) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_warpTo(pos); }
  Vector3 pos;
};

// The calls that carry one 16-bit float.
class PlayerObjectFloatRPC : public TargetedRPC<PlayerObject> {
 public:
  PlayerObjectFloatRPC(PlayerObject* t, float v) : TargetedRPC(3, t), value(v) {}
  void serialize(Packet* p) override;
  float value;
};

class PlayerObjectSetHeatRPC : public PlayerObjectFloatRPC {
  KEZ_DECLARE_CLASS(PlayerObjectSetHeatRPC)
 public:
  PlayerObjectSetHeatRPC(PlayerObject* t = nullptr, float v = 0.0f) : PlayerObjectFloatRPC(t, v) {}
  void execute() override { target->local_setHeat(value); }
};

// Registered; nothing sends it.
class PlayerObjectSetHeatRecoveryRPC : public PlayerObjectFloatRPC {
  KEZ_DECLARE_CLASS(PlayerObjectSetHeatRecoveryRPC)
 public:
  PlayerObjectSetHeatRecoveryRPC(PlayerObject* t = nullptr, float v = 0.0f) : PlayerObjectFloatRPC(t, v) {}
  void execute() override { target->local_setHeatRecovery(value); }
};

class PlayerObjectSetOverheatedRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSetOverheatedRPC)
 public:
  PlayerObjectSetOverheatedRPC(PlayerObject* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setOverheated(flag); }
  bool flag;
};

// From a peer: a weapon type outside 0..6 (or any type while no ship kit is
// installed to make it) or a negative level is refused.
class PlayerObjectSetWeaponRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectSetWeaponRPC)
 public:
  PlayerObjectSetWeaponRPC(PlayerObject* t = nullptr, int32_t ty = 0, int32_t l = 0)
      : TargetedRPC(3, t), type(ty), level(l) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_setWeapon(type, level); }
  int32_t type;
  int32_t level;
};

// Registered; nothing sends it.
class PlayerObjectCollideRPC : public ShapesContactRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectCollideRPC)
 public:
  PlayerObjectCollideRPC(PlayerObject* t = nullptr, HitSphere* a = nullptr, HitSphere* b = nullptr)
      : ShapesContactRPC(t, a, b) {}
};

// Registered; nothing sends it.
class PlayerObjectStateEnteredRPC : public TargetedRPC<PlayerObject> {
  KEZ_DECLARE_CLASS(PlayerObjectStateEnteredRPC)
 public:
  explicit PlayerObjectStateEnteredRPC(PlayerObject* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};
