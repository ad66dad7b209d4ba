// A host that makes the world hold an object that draws one of its own
// ancestors (an overlay in the sequencer's children, a screen in a layer, a
// weapon holding its ship): the client refuses the copy or the call, and
// every object the refused copy had moved is back in its place. (The pause
// overlay itself needs the menu's art; the fuzz target that found the fault
// runs its input again in the sanitizer build.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Global.h"
#include "game/play/ContextGame.h"
#include "game/frontend/OverlayStack.h"
#include "game/net/AdoptionJournal.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/Packet.h"
#include "support/TempDir.h"
#include "support/WorldGame.h"

namespace {
// The shape of the tree under `o`: every object by its id (0 for a local
// one), its children in brackets.
std::string shape(const KezBase* o) {
  std::string s = std::to_string(o->objectUID > 0 ? o->objectUID : 0);
  if (!o->firstKezChild()) return s;
  s += "[";
  for (const KezBase* c = o->firstKezChild(); c; c = c->nextKezSibling()) s += shape(c) + " ";
  return s + "]";
}

// A message written by the server's hand, run by the client as from its host.
bool deliver(WorldGame& w, Client* c, const std::function<void(Packet*)>& write) {
  Packet out(4096);
  w.as(w.server(), [&] { write(&out); });
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  w.as(c, [&] { c->processPacket(in.get()); });
  return !in->failed();
}

void spawnNamed(Packet* p, const ClassInfo& cls, int32_t uid) {
  uint8_t code = NetRole::SPAWNNAMED;
  p->doBits(&code, 2);
  int32_t id = cls.classId;
  p->doUInt(&id);
  p->doUInt(&uid);
}

// The start of a copy of `uid`: its child list naming `children` (ids), with
// or without the end mark. What follows the list is left out: the copy
// reads past the message's end unless the list is refused first.
void copyChildren(Packet* p, int32_t uid, std::vector<int32_t> children, bool endMark) {
  uint8_t code = NetRole::COPYOBJ;
  p->doBits(&code, 2);
  p->doUInt(&uid);
  bool any = true;
  p->doBool(&any);
  if (endMark) children.push_back(0);
  for (int32_t id : children) p->doUInt(&id);
}
}  // namespace

TEST(AdoptionCycles, CopiesAndCallsThatWouldMakeTheWorldDrawItselfAreRefusedAndUndone) {
  WorldGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  Client* c = w.client();
  GameController* gc = w.controller(c);
  PlayerObject* ship = w.ship(c);
  ASSERT_TRUE(gc && ship);
  KezBase* weapon = ship->weapon.get();
  ASSERT_TRUE(weapon && weapon->objectUID > 0);
  KezBase* pickups = gc->getLayer(GameController::PICKUP_LAYER);
  KezBase* shots = gc->getLayer(GameController::ENEMY_SHOT_LAYER);
  KezBase* view = shots->parent ? static_cast<KezBase*>(shots->parent) : nullptr;
  KezBase* players = w.root(c)->players.get();
  ContextGame* hud = gc->getHud();
  ASSERT_TRUE(view && players && hud);
  const int32_t overlayId = 3000;
  const std::string before = shape(w.root(c));
  // Ids as the client holds them; the server holds the same.
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"an overlay in the sequencer's children, the copy cut short",
       [&](Packet* p) {
         spawnNamed(p, OverlayStack::classInfo, overlayId);
         copyChildren(p, gc->objectUID, {overlayId}, false);
       }},
      {"a screen in the sequencer's children",
       [&](Packet* p) {
         spawnNamed(p, Context::classInfo, overlayId + 1);
         copyChildren(p, gc->objectUID, {overlayId + 1}, true);
       }},
      {"the same overlay named again in a whole child list",
       [&](Packet* p) { copyChildren(p, gc->objectUID, {overlayId}, true); }},
      {"the overlay in a layer", [&](Packet* p) { copyChildren(p, pickups->objectUID, {overlayId}, true); }},
      {"the display screen in a layer", [&](Packet* p) { copyChildren(p, pickups->objectUID, {hud->objectUID}, true); }},
      {"the sequencer in the players' list", [&](Packet* p) { copyChildren(p, players->objectUID, {gc->objectUID}, true); }},
      {"a layer holding the view that holds it", [&](Packet* p) { copyChildren(p, shots->objectUID, {view->objectUID}, true); }},
      {"a weapon holding the ship that draws it", [&](Packet* p) { copyChildren(p, weapon->objectUID, {ship->objectUID}, true); }},
      {"a layer moved to the players' list, then the sequencer",
       [&](Packet* p) { copyChildren(p, players->objectUID, {shots->objectUID, gc->objectUID}, true); }},
      {"the ship moved to the pickups, then the view under a layer of its own",
       [&](Packet* p) { copyChildren(p, pickups->objectUID, {ship->objectUID, pickups->objectUID}, false); }},
      {"a call adding the display screen to a layer",
       [&](Packet* p) {
         KezBaseAddChildRPC m(pickups, hud);
         global->netRole->sendRPC(&m, p);
       }},
      {"a call adding the ship to its weapon",
       [&](Packet* p) {
         KezBaseAddChildRPC m(weapon, ship);
         global->netRole->sendRPC(&m, p);
       }},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(deliver(w, c, k.write)) << k.what;
    EXPECT_EQ(shape(w.root(c)), before) << k.what;
  }
  KezBase* overlay = c->lookupObject(overlayId);
  ASSERT_NE(overlay, nullptr);  // the spawn itself was sound
  EXPECT_EQ(overlay->parent, nullptr);
  // The host's own copy of a layer is still taken.
  EXPECT_TRUE(deliver(w, c, [&](Packet* p) {
    w.server()->sendCopy(w.controller(w.server())->getLayer(GameController::PICKUP_LAYER), p);
  }));
  EXPECT_EQ(shape(w.root(c)), before);
  EXPECT_FALSE(drawingWouldLoop(pickups, shots));
  EXPECT_TRUE(drawingWouldLoop(ship, ship));
  EXPECT_TRUE(drawingWouldLoop(weapon, ship));
  EXPECT_TRUE(drawingWouldLoop(shots, view));
}

// Such a message in a recording: played back to its end, the client
// refuses the copy and the overlay stays out of the world.
TEST(AdoptionCycles, UndoingAMoveWhoseNextSiblingHasLeftPutsTheChildLast) {
  KezBase from, elsewhere, other;
  auto* moved = new KezBase();
  auto* sibling = new KezBase();
  auto* stays = new KezBase();
  from.append(moved);
  from.append(sibling);
  from.append(stays);
  {
    AdoptionJournal journal;
    journal.note(moved);
    from.remove(moved);
    elsewhere.append(moved);
    // Code reading a peer's state moves the sibling without the journal.
    from.remove(sibling);
    other.append(sibling);
    journal.undo();
  }
  EXPECT_EQ(moved->parent, &from);
  EXPECT_EQ(from.firstKezChild(), stays);
  EXPECT_EQ(stays->nextKezSibling(), moved);
  EXPECT_EQ(elsewhere.firstKezChild(), nullptr);
  EXPECT_EQ(other.firstKezChild(), sibling);
}

TEST(AdoptionCycles, ARecordingOfTheOverlayInTheSequencerPlaysBackClean) {
  TempDir dir;
  const std::string file = dir.file("cycle.rec");
  {
    HeadlessGame::Options o = WorldGame::options(1, 2);
    o.recordFile = file;
    WorldGame w(o);
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.untilFlying());
    Client* c = w.client();
    const int32_t gcId = w.controller(c)->objectUID;
    EXPECT_FALSE(deliver(w, c, [&](Packet* p) {
      spawnNamed(p, OverlayStack::classInfo, 3000);
      copyChildren(p, gcId, {3000}, false);
    }));
    w.game.runFrames(3);
  }
  HeadlessGame::Options o = WorldGame::options(0, 2);
  HeadlessGame game(o);
  Client& player = game.playback(file);
  for (int frames = 0; frames < 2000 && player.quitReason != 4; ++frames) game.frame();
  EXPECT_EQ(player.quitReason, 4);
  ASSERT_NE(RootObject::of(&player), nullptr);
  KezBase* overlay = player.lookupObject(3000);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parent, nullptr);
}
