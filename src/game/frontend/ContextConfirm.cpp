/*
 * Builds the confirmation box from a title toggle and two back buttons, and draws it over the
 * screen beneath it.
 */
#include "game/frontend/ContextConfirm.h"

#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuToggle.h"

namespace {
constexpr int32_t TEXT_ARE_YOU_SURE = 3;
constexpr int32_t TEXT_YES = 4;
constexpr int32_t TEXT_NO = 5;
constexpr int32_t CONFIRM_BUTTON_WIDTH = 192;
}  // namespace

ContextConfirm::ContextConfirm() {
  append(new MenuToggle(0.0f, 0.0f, 0.0f, menuText(TEXT_ARE_YOU_SURE), 384.0f, 256.0f, true));
  yesButton = new MenuButtonBack(0.0f, 0.0f, 0.0f, menuText(TEXT_YES), "");
  // Only Yes has alsoCloseBelow set, which is what lets it close the screen below as well; No
  // closes this box alone.
  yesButton->alsoCloseBelow = 1;
  yesButton->setValue(CONFIRM_BUTTON_WIDTH);
  append(yesButton);
  noButton = new MenuButtonBack(0.0f, -50.0f, 0.0f, menuText(TEXT_NO), "");
  noButton->setValue(CONFIRM_BUTTON_WIDTH);
  append(noButton);
  assignMenuHotkeys(this, HotkeyCase::LOWER);
}

void ContextConfirm::renderContents() {
  // `prev` is drawn only when it is a Context. The box's own children are drawn after it, so they
  // lie on top.
  if (auto* below = dynamic_cast<Context*>(prev)) below->renderContext();
  Context::renderContents();
}
