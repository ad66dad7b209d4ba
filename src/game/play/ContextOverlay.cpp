#include "game/play/ContextOverlay.h"

#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "game/core/Global.h"
#include "game/play/RootObject.h"
#include "game/net/NetRole.h"
#include "platform/InputCodes.h"

KEZ_IMPLEMENT_CLASS(ContextOverlay, "_7ecaa5e7", Context);

void ContextOverlay::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);

  // An Escape typed for a chat line or into the console is not the game's.
  const KezInput* input = kez ? kez->input : nullptr;
  if (input && input->newlyDownForGame(InputCodes::DIK_ESCAPE)) bCloseRequested = 1;

  if (!role || !role->tickedThisFrame) return;
  if (!bFinished && !bCloseRequested) return;
  if (timeInState > MIN_SHOWN) {
    // Asked again at every network tick until the close arrives.
    if (root) root->closeSharedOverlay(objectUID);
  } else {
    bFinished = 0;
    bCloseRequested = 0;
  }
}
