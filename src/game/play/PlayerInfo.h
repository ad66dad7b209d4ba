#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "engine/ObjectRef.h"
#include "game/net/RPC.h"

class Node;
class PlayerObject;

// One player of the game, on every machine, as a child of the root's player
// node: identity, the counters of the game (score, lives, food, missiles, the
// extra-life thresholds), the ship; on the player's own client the capture of
// keyboard and mouse input, sent to the server, and the prediction of where
// the server sees the ship; on the server the input received, kill streaks and
// the twelve bonuses.
//
// Replication, after the object base's child list: hostId (4 raw bytes), ship
// (object reference), name (string), playerID (signed varint), bOut (bit),
// then score, lives, food, missiles, extraLifeAt, extraLifeStep (signed
// varints). From a peer: a player id outside 0..3, a name over 32 bytes or a
// ship that is not a ship fails the packet.
class PlayerInfo : public KezBase {
  KEZ_DECLARE_CLASS(PlayerInfo)
 public:
  static constexpr int32_t MAX_PLAYER_ID = 3;
  static constexpr int MAX_NAME = 32;
  static constexpr int MAX_CHAT = 40;
  static constexpr int32_t KEY_CODE_COUNT = 312;
  // A move (per input) larger than this from a client is refused.
  static constexpr float MAX_MOVE = 4096.0f;
  static constexpr size_t MAX_INPUT_HISTORY = 256;
  // At most this many extra lives come from one score change.
  static constexpr int32_t MAX_EXTRA_LIVES_PER_CALL = 100;
  static constexpr int32_t BONUS_COUNT = 12;
  static constexpr int32_t WEAPON_TYPES = 7;

  // What a bonus shows and is worth.
  struct Bonus {
    std::string title;
    std::string line;     // the second line: the points, or empty, or "(\x08N)"
    int32_t points = 0;   // added to the score when above 0
    uint32_t colour = 0;  // ARGB of the banner
    const char* sound = nullptr;
  };

  // One input sent: when, and the accumulated movement at that time.
  struct InputRecord {
    double time;
    Vector3 displacement;
  };

  PlayerInfo() = default;
  // The ship goes with its player (through the network while it is registered).
  ~PlayerInfo() override;

  void serialize(Packet& packet) override;
  // Server: the streak's end, the pointer and the ping sent now and then, the
  // received input cleared when none came this frame. Client, the local
  // player: input capture, prediction and, on network ticks, the input sent.
  void tick(double time, double dt) override;

  // The player's part of a saved game (part 0 the wave, 1 the planet): the
  // counters of part 0, then the ship's part. Read values reach every machine
  // through the remote calls.
  virtual void serializeProgress(int32_t part, Packet* packet);

  // hostId equals the host id of the role that runs.
  bool isLocal() const;
  // The colour of player ids 0-3 ("playerID<4").
  uint32_t playerID2color() const;
  PlayerObject* getShip() const;
  // A kill of this player: the streak goes on; the first counted kill of a
  // wave within 5 s gives the "Early bird" bonus (server).
  void registerKill();
  // Client prediction of the server's view of the movement (see the tick).
  void updatePrediction(double dt);

  // The title, second line, points, colour and sound of bonus `code` (0..11)
  // with `value` on `planet`. Code 4's title is the weapon's name (value 0..6).
  static Bonus describeBonus(int32_t code, int32_t value, int32_t planet);
  // The extra-life distance of a difficulty (0..2).
  static int32_t extraLifeStepFor(int32_t difficulty);
  // Escape and Pause: the keys the server opens the pause for.
  static bool isPauseKey(int32_t key);
  // Whether a newly pressed `key` takes the place of `kept` as the one key
  // that an input (the client's, between two sends) or a network tick (the
  // server's) carries: any key when none is kept, and a pause key over any
  // other key, so no tap before it can cost a player the pause; otherwise
  // the first key stays.
  static bool keyReplaces(int32_t key, int32_t kept);

  // Remote calls (target: this player).
  void construct(uint32_t newHostId, int32_t newPlayerID, const std::string& newName);  // server and clients
  // Server; a client may call it, for its own player only.
  void sendInput(const Vector3& pointerAt, const Vector3& move, bool fire, bool missile, int32_t key, uint8_t ch,
                 bool moved);
  void setPointer(const Vector3& pointerAt);
  void setPing(float seconds);
  void setLives(int32_t n);
  void setExtraLife(int32_t at, int32_t step);
  void addScore(int32_t points);
  void setScore(int32_t newScore);
  // A code outside 0..11 from this machine's own code is fatal ("Unknown bonus").
  void giveBonus(int32_t code, int32_t value);
  void setFood(int32_t n);
  void setMissiles(int32_t n);
  // Server; a client may call it, for its own player only.
  void sendChatMessage(const std::string& text);

  void local_construct(uint32_t newHostId, int32_t newPlayerID, const std::string& newName);
  void local_setInput(const Vector3& pointerAt, const Vector3& move, bool fire, bool missile, int32_t key,
                      uint8_t ch, bool moved);
  void local_setPointer(const Vector3& pointerAt) { pointer = pointerAt; }
  void local_setPing(float seconds) { ping = seconds; }
  void local_setLives(int32_t n);
  void local_setExtraLife(int32_t at, int32_t step);
  void local_addScore(int32_t points);
  void local_setScore(int32_t newScore) { score = newScore; }
  void local_giveBonus(int32_t code, int32_t value);
  // Told of every bonus given on this machine; the run-time tools trace
  // bonuses through it.
  static void (*bonusGiven)(PlayerInfo* player, int32_t code, int32_t value);
  void local_setFood(int32_t n);
  void local_setMissiles(int32_t n);
  void local_sendChatMessage(const std::string& text);

  uint32_t hostId = 0;
  ObjectRef ship;
  std::string name;
  int32_t playerID = 0;
  int32_t score = 0;
  int32_t lives = 5;
  int32_t food = 0;
  int32_t missiles = 0;
  int32_t extraLifeAt = 0;
  int32_t extraLifeStep = 0;
  float ping = 0.0f;
  uint8_t bOut = 0;
  // Server side: the input received in the current network tick (every
  // input of the tick: the movement added up, the buttons held or pressed in
  // any of them, the first key, or the first pause key when one came).
  Vector3 frameMove;
  uint8_t bPauseLatch = 0;
  uint8_t bMoved = 0, bFire = 0, bFirePressed = 0, bFireReleased = 0;
  uint8_t bMissile = 0, bMissilePressed = 0, bMissileReleased = 0;
  int32_t lastKey = 0;
  uint8_t lastChar = 0;
  // Client side: the prediction.
  Vector3 predicted, previousPredicted, predictedStep;
  float stickX = 0.0f, stickY = 0.0f;
  Vector3 pointer;
  // Server side: the role's clock when the last input arrived (every role
  // ticks once per frame, so it stands for the frame), and the buttons of
  // the latest input, against which the next input's presses are told.
  double lastInputFrame = -1.0;
  uint8_t bPrevFire = 0, bPrevMissile = 0;
  // Client side: the input sent, oldest first.
  std::deque<InputRecord> inputHistory;
  Vector3 displacement;
  Vector3 lastSentDisplacement;
  Vector3 keyVelocity;
  uint8_t bFireHeld = 0, bMissileHeld = 0;
  int32_t newKey = 0;
  uint8_t newChar = 0;
  float maxKeySpeed = 512.0f;
  double lastKillTime = 0.0;
  int32_t kills = 0;

 private:
  void captureInput(double dt);
  void clearReceivedInput();
  // True while the extra-life loop of a score change runs: a score change
  // made inside it (the bonus's points) adds its points and leaves the
  // thresholds to that loop.
  uint8_t inExtraLifeLoop = 0;
};

// From a peer: a player id outside 0..3 or a name over 32 bytes is refused,
// and so is a second construction.
class PlayerInfoConstructRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoConstructRPC)
 public:
  PlayerInfoConstructRPC(PlayerInfo* t = nullptr, uint32_t h = 0, int32_t id = 0, std::string n = {})
      : TargetedRPC(3, t), hostId(h), playerID(id), name(std::move(n)) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(hostId, playerID, name); }
  uint32_t hostId;
  int32_t playerID;
  std::string name;
};

// From a client: only for its own player; a move beyond 4096 units (or no
// number) is refused; a key code outside 0..311 reads as 0.
class PlayerInfoSendInputRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoSendInputRPC)
 public:
  PlayerInfoSendInputRPC(PlayerInfo* t = nullptr, const Vector3& pt = Vector3(), const Vector3& mv = Vector3(),
                         bool f = false, bool m = false, int32_t k = 0, uint8_t c = 0, bool mo = false)
      : TargetedRPC(5, t), pointer(pt), move(mv), fire(f), missile(m), key(k), ch(c), moved(mo) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  bool senderMayCall(const Node* sender) const override;
  void execute() override { target->local_setInput(pointer, move, fire, missile, key, ch, moved); }
  Vector3 pointer;
  Vector3 move;
  bool fire;
  bool missile;
  int32_t key;
  uint8_t ch;
  bool moved;
};

class PlayerInfoSetPointerRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoSetPointerRPC)
 public:
  PlayerInfoSetPointerRPC(PlayerInfo* t = nullptr, const Vector3& pt = Vector3()) : TargetedRPC(3, t), pointer(pt) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setPointer(pointer); }
  Vector3 pointer;
};

class PlayerInfoSetPingRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoSetPingRPC)
 public:
  PlayerInfoSetPingRPC(PlayerInfo* t = nullptr, float s = 0.0f) : TargetedRPC(3, t), seconds(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setPing(seconds); }
  float seconds;
};

// The calls that carry one counter.
class PlayerInfoCounterRPC : public TargetedRPC<PlayerInfo> {
 public:
  PlayerInfoCounterRPC(PlayerInfo* t, int32_t v) : TargetedRPC(3, t), value(v) {}
  void serialize(Packet* p) override;
  int32_t value;
};

class PlayerInfoSetLivesRPC : public PlayerInfoCounterRPC {
  KEZ_DECLARE_CLASS(PlayerInfoSetLivesRPC)
 public:
  PlayerInfoSetLivesRPC(PlayerInfo* t = nullptr, int32_t v = 0) : PlayerInfoCounterRPC(t, v) {}
  void execute() override { target->local_setLives(value); }
};

class PlayerInfoAddScoreRPC : public PlayerInfoCounterRPC {
  KEZ_DECLARE_CLASS(PlayerInfoAddScoreRPC)
 public:
  PlayerInfoAddScoreRPC(PlayerInfo* t = nullptr, int32_t v = 0) : PlayerInfoCounterRPC(t, v) {}
  void execute() override { target->local_addScore(value); }
};

class PlayerInfoSetScoreRPC : public PlayerInfoCounterRPC {
  KEZ_DECLARE_CLASS(PlayerInfoSetScoreRPC)
 public:
  PlayerInfoSetScoreRPC(PlayerInfo* t = nullptr, int32_t v = 0) : PlayerInfoCounterRPC(t, v) {}
  void execute() override { target->local_setScore(value); }
};

class PlayerInfoSetFoodRPC : public PlayerInfoCounterRPC {
  KEZ_DECLARE_CLASS(PlayerInfoSetFoodRPC)
 public:
  PlayerInfoSetFoodRPC(PlayerInfo* t = nullptr, int32_t v = 0) : PlayerInfoCounterRPC(t, v) {}
  void execute() override { target->local_setFood(value); }
};

class PlayerInfoSetMissilesRPC : public PlayerInfoCounterRPC {
  KEZ_DECLARE_CLASS(PlayerInfoSetMissilesRPC)
 public:
  PlayerInfoSetMissilesRPC(PlayerInfo* t = nullptr, int32_t v = 0) : PlayerInfoCounterRPC(t, v) {}
  void execute() override { target->local_setMissiles(value); }
};

class PlayerInfoSetExtraLifeRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoSetExtraLifeRPC)
 public:
  PlayerInfoSetExtraLifeRPC(PlayerInfo* t = nullptr, int32_t a = 0, int32_t s = 0) : TargetedRPC(3, t), at(a), step(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setExtraLife(at, step); }
  int32_t at;
  int32_t step;
};

// From a peer: a code outside 0..11, or a weapon type outside 0..6 for the
// weapon switch, is refused.
class PlayerInfoGiveBonusRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoGiveBonusRPC)
 public:
  PlayerInfoGiveBonusRPC(PlayerInfo* t = nullptr, int32_t c = 0, int32_t v = 0) : TargetedRPC(3, t), code(c), value(v) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_giveBonus(code, value); }
  int32_t code;
  int32_t value;
};

// From a client: only for its own player; at most 40 bytes.
class PlayerInfoSendChatMessageRPC : public TargetedRPC<PlayerInfo> {
  KEZ_DECLARE_CLASS(PlayerInfoSendChatMessageRPC)
 public:
  PlayerInfoSendChatMessageRPC(PlayerInfo* t = nullptr, std::string s = {}) : TargetedRPC(5, t), text(std::move(s)) {}
  void serialize(Packet* p) override;
  bool senderMayCall(const Node* sender) const override;
  void execute() override { target->local_sendChatMessage(text); }
  std::string text;
};
