/*
 * Builds the chat line's bottom panel and field, turns each key the root passes on into sending,
 * closing or typing, and sends a non-empty line as the local player's chat message.
 */
#include "game/play/ContextChatInput.h"

#include <string>

#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuTextEntry.h"
#include "game/widgets/MenuToggle.h"
#include "game/net/NetRole.h"
#include "platform/InputCodes.h"

namespace {
constexpr int32_t TEXT_SEND_CHAT = 430;
}  // namespace

ContextChatInput::ContextChatInput() {
  const int w = viewWidth(), h = viewHeight();
  // The panel's centre is at minus half the view height, so it sits on the bottom edge; it is 100
  // units narrower than the view.
  append(new MenuToggle(0.0f, float(-(h / 2)), 0.0f, "", float(w - 100), 140.0f, false));
  field = new MenuTextEntry(75.0f, float(30 - h / 2), 0.0f, menuText(TEXT_SEND_CHAT), "", text, MAX_LENGTH);
  field->setValue(w / 2);
  field->forceHighlight = 1;
  field->bKeysFromOwner = 1;
  append(field);
}

void ContextChatInput::send() const {
  if (text[0] != '\0' && global && global->netRole) {
    if (RootObject* root = RootObject::of(global->netRole))
      if (PlayerInfo* me = root->findLocalPlayerInfo()) me->sendChatMessage(std::string(text));
  }
}

void ContextChatInput::takeKey(const KezInput::TypedKey& key) {
  if (bFinished) return;
  if (key.code == InputCodes::DIK_RETURN) {
    // The line is sent before bFinished is set, so one Return sends once; every later key returns
    // at once.
    send();
    bFinished = 1;
  } else if (key.code == InputCodes::DIK_ESCAPE) {
    bFinished = 1;
  } else {
    field->takeKeys({key});
  }
}
