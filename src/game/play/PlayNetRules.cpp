#include <functional>

#include "engine/ContextBlender.h"
#include "game/core/Global.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetRole.h"
#include "game/net/WorldRoot.h"
#include "game/play/ContextGame.h"
#include "game/play/ContextOverlay.h"
#include "game/play/GameController.h"
#include "game/play/OverlayPause.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"

// The game's root as the roles see it, the font of their debug overlay, and
// what the replicated world may hold and draw of the game's own classes.

namespace {
// What the root, the pause menu, a ship and the sequencer draw besides their
// children.
void playDrawnReferences(const KezBase* o, const std::function<void(const KezBase*)>& visit) {
  if (auto* root = dynamic_cast<const RootObject*>(o)) {
    visit(root->sharedOverlay.get());
    visit(root->chatInput);
  } else if (dynamic_cast<const OverlayPause*>(o)) {
    // The paused game behind the menu.
    NetRole* role = NetRole::current();
    RootObject* root = RootObject::of(role);
    visit(root ? root->getGameController() : nullptr);
  } else if (auto* ship = dynamic_cast<const PlayerObject*>(o)) {
    visit(ship->weapon.get());
    visit(ship->launcher.get());
    visit(ship->attachments.get());
  } else if (auto* game = dynamic_cast<const GameController*>(o)) {
    // The second player's view at one computer draws the display alone.
    visit(game->getHud());
  }
}

// Screens and overlays are not parts of the world, except the game's own
// sequencer under the root and the sequencer's own three screens under it (the
// shared overlay hangs from the root's reference, never from the tree).
bool playWorldMayHoldScreen(const KezBase* parent, const KezBase* screen) {
  if (dynamic_cast<const ContextOverlay*>(screen)) return false;
  if (dynamic_cast<const GameController*>(screen)) return dynamic_cast<const RootObject*>(parent) != nullptr;
  if (dynamic_cast<const ContextBlender*>(screen) || dynamic_cast<const ContextGame*>(screen))
    return dynamic_cast<const GameController*>(parent) != nullptr;
  return false;
}

const bool installed = [] {
  WorldRoot::make = []() -> WorldRoot* { return new RootObject(); };
  WorldRoot::rootClass = &RootObject::classInfo;
  NetRole::debugFont = []() -> FontQuad* { return global ? global->fonts[Global::FONT_TINY] : nullptr; };
  addDrawnReferences(&playDrawnReferences);
  setWorldMayHoldScreen(&playWorldMayHoldScreen);
  return true;
}();
}  // namespace
