// Calls a hostile client sends to the host, and world messages a hostile host
// sends to a client: each is dropped (or read harmlessly), the host goes on
// and the world stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/GameObject.h"
#include "game/core/Global.h"
#include "game/net/MessageLines.h"
#include "game/net/NetGameInfo.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"
#include "support/NetTestKit.h"
#include "support/WorldGame.h"

namespace {
// What the game's state is made of, as numbers that must not move.
std::string worldState(WorldGame& w, NetRole* role) {
  // The object count comes first, so a message that adds or destroys any object changes the string
  // even if no player field moves.
  std::string s = std::to_string(role->objectCount());
  RootObject* root = RootObject::of(role);
  // Players are walked in the root object's list order, so a player added or dropped changes the
  // string too.
  for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) {
    // Floats are printed to two decimals, so a frameMove change under 0.005 would not show; every
    // integer field is printed whole.
    s += Kez::format("|%s %d %d %d %d %d %d %.2f %.2f %d %d", p->name.c_str(), p->playerID, p->score, p->lives,
                     p->missiles, p->food, p->bOut, p->frameMove.x, p->frameMove.y, p->lastKey, p->bFire);
    // A ship adds its uid, server position, state and weapon type. A player losing its ship
    // therefore changes the string as well.
    if (PlayerObject* ship = p->getShip())
      s += Kez::format(" ship %d %.2f %.2f %d %d", ship->objectUID, ship->serverPos.x, ship->serverPos.y, ship->state,
                       ship->getWeaponType());
  }
  (void)w;
  return s;
}

// One message as the sender writes it, read by `to` as if it came from `from`.
bool deliver(WorldGame& w, NetRole* sender, NetRole* to, Node* from, const std::function<void(Packet*)>& write) {
  // The sender writes into an 8192-byte packet. The bytes are then copied into a new packet, so
  // the receiver reads only what went on the wire and nothing the sender's objects still hold.
  Packet out(8192);
  w.as(sender, [&] { write(&out); });
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  // The receiver takes this node as the message's origin. Host-bound calls name client a's node,
  // and the client-side test passes nullptr for the host.
  in->node = from;
  // Writing and reading each run inside w.as for their own role, so the sending and the reading
  // side see different roles while sharing one process.
  w.as(to, [&] { to->processPacket(in.get()); });
  // The answer comes from the packet itself. Every refused case expects it to end up failed, so a
  // false return here means "refused".
  return !in->failed();
}

template <class Message>
std::function<void(Packet*)> call(Message* m) {
  // The writer sends through whichever role is global when it runs, which inside deliver is the
  // sender's. The message is captured by pointer, so it must outlive the case table that holds
  // this lambda.
  return [m](Packet* p) { global->netRole->sendRPC(m, p); };
}
}  // namespace

TEST(HostileCalls, AClientsCallsThatTheHostRefuses) {
  WorldGame w(WorldGame::options(2, 2));
  ASSERT_TRUE(w.started);
  // Client 0 must be flying so that both ships, its own and the other player's, exist for the
  // weapon and destroy cases.
  ASSERT_TRUE(w.untilFlying(0));
  Client* a = w.client(0);
  // Client a's node on the host, found by a's host uid; every call below claims to come from it.
  Node* fromA = w.server()->findNodeByUID(a->hostUID);
  PlayerInfo* mine = w.player(a, 0);
  PlayerInfo* theirs = w.player(a, 1);
  PlayerObject* theirShip = w.ship(a, 1);
  // The host's state before any call; each refused case must leave it equal to this.
  std::string before = worldState(w, w.server());

  // Client a sends input for the other client's player.
  PlayerInfoSendInputRPC othersInput(theirs, Vector3(), Vector3(10, 10, 0), true, false, 0, 0, true);
  // A move of 60000 in x, far past the 4096 named in the case label.
  PlayerInfoSendInputRPC farMove(mine, Vector3(), Vector3(60000, 0, 0), false, false, 0, 0, true);
  // One byte more than MAX_CHAT allows.
  PlayerInfoSendChatMessageRPC longChat(mine, std::string(PlayerInfo::MAX_CHAT + 1, 'x'));
  PlayerInfoSendChatMessageRPC othersChat(theirs, "hello");
  // Bonus 12 is out of range as the label says, while 3 is a real bonus; both arrive from a
  // client.
  PlayerInfoGiveBonusRPC bonus(mine, 12, 0);
  PlayerInfoGiveBonusRPC fairBonus(mine, 3, 0);  // a real bonus, but no client may give one
  PlayerInfoConstructRPC construct(mine, a->hostUID, 7, "X");
  // Client a asks the host to destroy the other player's ship.
  RootDestroyObjectRPC destroyShip(w.root(a), theirShip);
  PlayerObjectSetWeaponRPC weapon(w.ship(a, 0), 6, 99);
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"another player's input", call(&othersInput)},
      {"a move beyond 4096", call(&farMove)},
      {"a chat line over 40 bytes", call(&longChat)},
      {"another player's chat", call(&othersChat)},
      {"bonus 12", call(&bonus)},
      {"a bonus from a client", call(&fairBonus)},
      {"player id 7", call(&construct)},
      {"destroying a ship", call(&destroyShip)},
      {"a weapon from a client", call(&weapon)},
      {"a 5,000-byte chat line",
       [&](Packet* p) {
         // Written by hand: a 2-bit RPCCALL code, the chat RPC's class id, the target player as a
         // pointer, then a length of 5000 and 5000 bytes of text.
         PlayerInfoSendChatMessageRPC m(mine, "");
         uint8_t code = NetRole::RPCCALL;
         p->doBits(&code, 2);
         int32_t id = m.getClassInfo()->classId;
         p->doUInt(&id);
         KezBase* target = mine;
         p->doPointer2(&target);
         // All 5000 bytes really follow the length and fit in the 8192-byte packet, so the host
         // cannot refuse this for running out of data, only for the length.
         int32_t length = 5000;
         p->doUInt(&length);
         std::string text(5000, 'y');
         p->doBytes(text.data(), 5000);
       }},
  };
  // After each delivery a frame runs, so anything the host queued in response would land before
  // the state is compared.
  for (const Case& c : cases) {
    EXPECT_FALSE(deliver(w, a, w.server(), fromA, c.write)) << c.what;
    w.game.frame();
    EXPECT_EQ(worldState(w, w.server()), before) << c.what;
  }
  // A key code outside the table reads as no key; the call itself is fair.
  PlayerInfoSendInputRPC badKey(mine, Vector3(), Vector3(), false, false, 9999, 'k', false);
  // The call itself succeeds, yet the host stores lastKey 0 because 9999 lies outside the key
  // table.
  EXPECT_TRUE(deliver(w, a, w.server(), fromA, call(&badKey)));
  EXPECT_EQ(w.player(w.server(), 0)->lastKey, 0);
  // A move that is no number is never sent.
  size_t queued = size_t(a->outgoing.size());
  // A NaN x is caught on the sending side: the outgoing queue keeps its size, so nothing is queued
  // for the host.
  w.as(a, [&] { mine->sendInput(Vector3(), Vector3(std::nanf(""), 0, 0), true, false, 0, 0, true); });
  EXPECT_EQ(size_t(a->outgoing.size()), queued);
  w.game.runSeconds(0.5);
  EXPECT_EQ(w.server()->getNodeCount(), 2);  // the host goes on with both
}

TEST(HostileCalls, NamesAndChatAreNeverFormats) {
  // The name is set before the game is built so the joining player takes it, then reset to empty
  // right after.
  netGameInfo().playerName = "%s%n%x";
  WorldGame w(WorldGame::options(1, 2));
  netGameInfo().playerName = "";
  ASSERT_TRUE(w.started);
  PlayerInfo* p = w.player(w.server());
  // The host keeps the name as plain text, specifiers and all.
  EXPECT_EQ(p->name, "%s%n%x");
  const std::vector<std::string>& seen = w.client()->messageLines->shownLines();
  // The join line shows the name verbatim; read as a format, %s and %n would have been expanded or
  // written through.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Player '%s%n%x' joined."), seen.end());
  NetLogCapture log;
  w.as(w.client(), [&] { w.player(w.client())->sendChatMessage("%n%n%s"); });
  w.game.runSeconds(0.2);
  // Both the host's log line and the client's shown line keep the text unexpanded; the shown line
  // is the name, a colon and the chat.
  EXPECT_TRUE(log.contains("Chat message: %n%n%s"));
  EXPECT_EQ(w.client()->messageLines->shownLines().back(), "%s%n%x: %n%n%s");
}

TEST(HostileCalls, WorldMessagesAClientRefuses) {
  WorldGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  Client* c = w.client();
  PlayerInfo* p = w.player(w.server());
  PlayerObject* ship = w.ship(w.server());
  // The client's own state, compared after each message the host sends it.
  std::string before = worldState(w, c);
  PlayerInfoGiveBonusRPC bonus(p, 12, 1);
  // A construction for a player the client already has.
  PlayerInfoConstructRPC again(p, 1, 2, "again");
  PlayerObjectSetWeaponRPC weapon(ship, 9, 1);
  PlayerObjectSetPlayerInfoRPC secondPlayer(ship, p);
  // A collision with both spheres null.
  GameObjectCollideRPC notSpheres(ship, nullptr, nullptr);
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"bonus 12", call(&bonus)},
      {"a second construction", call(&again)},
      {"weapon type 9", call(&weapon)},
      {"a second player for a ship", call(&secondPlayer)},
      {"a collision without spheres", call(&notSpheres)},
      {"a player with id 7",
       [&](Packet* out) {
         // A hand-built COPYOBJ reusing the player's uid, with no children, four zero host bytes,
         // the ship as a pointer, the name, id 7, bOut false, then six ints of 1.
         uint8_t code = NetRole::COPYOBJ;
         out->doBits(&code, 2);
         int32_t id = p->objectUID;
         out->doUInt(&id);
         bool children = false;
         out->doBool(&children);
         uint8_t host[4] = {};
         out->doBytes(host, 4);
         KezBase* s = ship;
         out->doPointer2(&s);
         std::string name = "Seven";
         out->doCString(&name, -1);
         int32_t seven = 7;
         out->doInt(&seven);
         bool bOut = false;
         out->doBool(&bOut);
         for (int i = 0; i < 6; ++i) {
           int32_t n = 1;
           out->doInt(&n);
         }
       }},
  };
  for (const Case& k : cases) {
    // Each message comes from the host with a null node. It must fail and leave the client's state
    // as it was.
    EXPECT_FALSE(deliver(w, w.server(), c, nullptr, k.write)) << k.what;
    EXPECT_EQ(worldState(w, c), before) << k.what;
  }
}
