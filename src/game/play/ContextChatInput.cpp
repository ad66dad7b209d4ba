#include "game/play/ContextChatInput.h"

#include <algorithm>
#include <utility>

#include "engine/KezInput.h"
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

// Up in the previous frame's key state, down in this one.
bool wentDown(int code) {
  KezInput* input = menuInput();
  return input && input->keys[code] && !input->previousKeys[code];
}
}  // namespace

ContextChatInput::ContextChatInput(std::vector<KezInput::TypedKey> typedBefore) : typedBefore(std::move(typedBefore)) {
  const int w = viewWidth(), h = viewHeight();
  append(new MenuToggle(0.0f, float(-(h / 2)), 0.0f, "", float(w - 100), 140.0f, false));
  field = new MenuTextEntry(75.0f, float(30 - h / 2), 0.0f, menuText(TEXT_SEND_CHAT), "", text, MAX_LENGTH);
  field->setValue(w / 2);
  field->forceHighlight = 1;
  field->endKey = InputCodes::DIK_RETURN;
  append(field);
}

void ContextChatInput::send() const {
  if (text[0] != '\0' && global && global->netRole) {
    if (RootObject* root = RootObject::of(global->netRole))
      if (PlayerInfo* me = root->findLocalPlayerInfo()) me->sendChatMessage(std::string(text));
  }
}

void ContextChatInput::tickContents(double time, double dt) {
  if (!typedBefore.empty()) {
    // Typed before the line could show: the line begins with it.
    std::vector<KezInput::TypedKey> keys;
    keys.swap(typedBefore);
    const auto end = std::find_if(keys.begin(), keys.end(), [](const KezInput::TypedKey& key) {
      return key.code == InputCodes::DIK_RETURN || key.code == InputCodes::DIK_ESCAPE;
    });
    field->takeKeys(std::vector<KezInput::TypedKey>(keys.begin(), end));
    if (end != keys.end()) {
      if (end->code == InputCodes::DIK_RETURN) send();
      bFinished = 1;
      return;
    }
  }
  Context::tickContents(time, dt);
  if (wentDown(InputCodes::DIK_RETURN)) {
    send();
    bFinished = 1;
  }
  if (wentDown(InputCodes::DIK_ESCAPE)) bFinished = 1;
}
