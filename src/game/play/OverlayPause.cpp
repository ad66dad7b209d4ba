/*
 * The pause menu is built as a title panel and two buttons, and the buttons are held through
 * object references so that a host deleting the children leaves them null instead of dangling.
 * Each tick runs the base overlay's tick first. A resume click then marks the overlay finished,
 * and a quit click after MIN_SHOWN sets this machine's quit reason on its net role. Drawing shows
 * the game behind, then the menu, then the pointer layer, and in network games and playbacks the
 * other players' pointers with their names.
 */
#include "game/play/OverlayPause.h"

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Renderable.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuToggle.h"
#include "game/net/NetRole.h"

// The registry record names Context as the parent, whatever the class derives from.
KEZ_IMPLEMENT_CLASS(OverlayPause, "_058a88f5", Context);

namespace {
constexpr int32_t TEXT_PAUSED = 425;
constexpr int32_t TEXT_RESUME = 426;
constexpr int32_t TEXT_RESUME_HELP = 427;
constexpr int32_t TEXT_QUIT = 428;
constexpr int32_t TEXT_QUIT_HELP = 429;
// The quit reason of a player who chose to leave.
constexpr int32_t QUIT_USER_EXIT = 1;
}  // namespace

OverlayPause::OverlayPause() {
  // Children are appended in drawing order: the title panel at the centre, resume at y 25, quit at
  // y -25.
  append(new MenuToggle(0.0f, 0.0f, 0.0f, menuText(TEXT_PAUSED), 384.0f, 256.0f, true));
  auto* resume = new MenuButton(0.0f, 25.0f, 0.0f, menuText(TEXT_RESUME), menuText(TEXT_RESUME_HELP));
  append(resume);
  resumeLink.set(resume);
  auto* quit = new MenuButton(0.0f, -25.0f, 0.0f, menuText(TEXT_QUIT), menuText(TEXT_QUIT_HELP));
  append(quit);
  quitLink.set(quit);
}

MenuButton* OverlayPause::resumeButton() const { return static_cast<MenuButton*>(resumeLink.get()); }
MenuButton* OverlayPause::quitButton() const { return static_cast<MenuButton*>(quitLink.get()); }

void OverlayPause::tickContents(double time, double dt) {
  ContextOverlay::tickContents(time, dt);
  MenuButton* resume = resumeButton();
  MenuButton* quit = quitButton();
  // Resume only raises the finished flag; no other state changes here.
  if (resume && resume->wasClicked()) bFinished = 1;
  // A click in the first moments is dropped, not kept for later.
  if (quit && quit->wasClicked() && timeInState > MIN_SHOWN && global->netRole)
    global->netRole->quitReason = QUIT_USER_EXIT;
}

void OverlayPause::renderContents() {
  // A re-entry while drawing returns at once, and the flag is cleared after renderMenu so the next
  // frame draws again.
  if (bDrawing) return;
  bDrawing = true;
  renderMenu();
  bDrawing = false;
}

void OverlayPause::renderMenu() {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  // The controller is drawn first so the menu lies over the frozen game; without a root or a
  // controller only the menu is drawn.
  if (GameController* game = root ? root->getGameController() : nullptr) game->renderContext();
  Context::renderContents();
  // Drawn after the menu so this machine's pointer stays on top of the buttons.
  if (global && global->contextManager && global->contextManager->pointerLayer)
    global->contextManager->pointerLayer->renderContext();

  // Local and two-player games have no remote pointers to show, and a missing role or root ends
  // drawing here as well.
  if (!role || !root || role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_TWO_PLAYERS)
    return;
  Renderable pointer;
  pointer.setImage(menuSprite("mousePointer:0"));
  FontQuad* small = menuFont("fontSmall");
  for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) {
    // A local player's pointer is the one the pointer layer already drew, except in a playback,
    // where every recorded player's pointer is drawn.
    if (p->isLocal() && role->gameType != NetRole::GAME_PLAYBACK) continue;
    const Vector3& at = p->pointer;
    pointer.setPosition(at.x, at.y, at.z);
    pointer.render();
    // The name sits 35 units to the right of the pointer and 30 lower in y, in the player's
    // colour.
    small->drawTextAt(at.x + 35.0f, at.y - 30.0f, at.z, p->playerID2color(), 0, p->name.c_str());
  }
}
