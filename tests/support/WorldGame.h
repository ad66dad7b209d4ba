#pragma once
// A game's world on a headless server with its clients: each client's player
// and ship looked up on any role, movement input fed to a client as its mouse
// would, and the state of a ship across the roles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "HeadlessGame.h"
#include "game/play/GameController.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"

struct WorldGame {
  static HeadlessGame::Options options(int clients = 1, int gameType = 0) {
    HeadlessGame::Options o;
    o.trace = nullptr;
    o.clients = clients;
    o.gameType = gameType;
    return o;
  }

  explicit WorldGame(const HeadlessGame::Options& o = options()) : game(o) {
    started = game.start();
    EXPECT_TRUE(started) << game.lastError();
  }

  Server* server() { return &game.server(); }
  Client* client(int i = 0) { return &game.client(i); }
  RootObject* root(NetRole* role) { return RootObject::of(role); }
  GameController* controller(NetRole* role) { return RootObject::of(role) ? RootObject::of(role)->getGameController() : nullptr; }

  // Client i's player as `role` holds it.
  PlayerInfo* player(NetRole* role, int i = 0) {
    RootObject* r = RootObject::of(role);
    return r ? r->findPlayerInfoByHost(client(i)->hostUID) : nullptr;
  }
  PlayerObject* ship(NetRole* role, int i = 0) {
    PlayerInfo* p = player(role, i);
    return p ? p->getShip() : nullptr;
  }

  // Runs fn as `role` (inside its tick).
  void as(NetRole* role, const std::function<void()>& fn) { game.withRole(role, fn); }

  // What `write` puts in a packet as the server, read by client `to` as if it
  // came from the server; false when the client refused it as malformed.
  bool deliverFromServer(Client* to, const std::function<void(Packet*)>& write) {
    Packet out(8192);
    as(server(), [&] { write(&out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    as(to, [&] { to->processPacket(in.get()); });
    return !in->failed();
  }
  // A call of class `classId` on `target` written by hand as the server
  // would send it, its arguments written by `args`, read by the first
  // client; false when the client refused it as malformed.
  bool deliverCall(int32_t classId, KezBase* target, const std::function<void(Packet*)>& args = {}) {
    return deliverFromServer(client(), [&](Packet* p) {
      uint8_t code = NetRole::RPCCALL;
      p->doBits(&code, 2);
      int32_t id = classId;
      p->doUInt(&id);
      KezBase* on = target;
      p->doPointer2(&on);
      if (args) args(p);
    });
  }
  // A copy of `o` as the server sends one, written with `field` set to
  // `value` for the moment of writing (the server's own object is unchanged).
  template <class O, class M, class V>
  static void writeCopyWith(Packet* p, O* o, V M::*field, V value) {
    uint8_t code = NetRole::COPYOBJ;
    p->doBits(&code, 2);
    int32_t id = o->objectUID;
    p->doUInt(&id);
    const V kept = o->*field;
    o->*field = value;
    o->serialize(*p);
    o->*field = kept;
  }

  // Frames until client i's ship flies (state 3) on every role; false when
  // that takes more than `maxFrames`.
  bool untilFlying(int i = 0, int maxFrames = 400) {
    for (int f = 0; f < maxFrames; ++f) {
      bool all = true;
      for (NetRole* r : game.roles()) {
        PlayerObject* s = ship(r, i);
        all = all && s && s->state == PlayerObject::STATE_FLYING;
      }
      if (all) return true;
      game.frame();
    }
    return false;
  }

  // Frames until client i's ship flies and its arrival ring no longer
  // shields it, on every role; false when that takes more than `maxFrames`.
  bool untilUnshielded(int i = 0, int maxFrames = 600) {
    if (!untilFlying(i, maxFrames)) return false;
    for (int f = 0; f < maxFrames; ++f) {
      bool all = true;
      for (NetRole* r : game.roles()) {
        PlayerObject* s = ship(r, i);
        all = all && s && s->state == PlayerObject::STATE_FLYING && !s->isShielded();
      }
      if (all) return true;
      game.frame();
    }
    return false;
  }

  // One frame in which client i's player moves its mouse by (dx, dy).
  void moveFrame(int i, float dx, float dy) {
    if (PlayerInfo* p = player(client(i), i)) {
      p->displacement.x += dx;
      p->displacement.y += dy;
    }
    game.frame();
  }

  HeadlessGame game;
  bool started = false;
};
