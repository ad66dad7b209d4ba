#include "game/frontend/ContextNewPlayer.h"

#include <cmath>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuToggle.h"
#include "game/widgets/TextLabel.h"

namespace {

constexpr int32_t NEW_PLAYER_TITLE_TEXT = 200;
constexpr int32_t OK_TEXT = 6;
constexpr char BACKSPACE = 8;
constexpr char ENTER = 13;

Sound* popSound() { return static_cast<Sound*>(kez->resourceManager->find("pop", true)); }

}  // namespace

ContextNewPlayer::ContextNewPlayer() {
  bDeleteWhenFinished = 1;
  bEscapable = 0;
  popSound()->playRandomPitch(0.0f, 0.5f);
  append(new MenuToggle(0.0f, 0.0f, 0.0f, menuText(NEW_PLAYER_TITLE_TEXT), 640.0f, 256.0f, true));
  nameLabel = new TextLabel(0.0f, 50.0f, 0.0f, "", menuFont("fontLarge"), 0xFFFFFFFF);
  nameLabel->shadow = 0;
  nameLabel->textFlags = 0;
  append(nameLabel);
  okButton = new MenuButton(0.0f, -80.0f, 0.0f, menuText(OK_TEXT), "");
  okButton->setValue(128);
  append(okButton);
}

bool ContextNewPlayer::isAllowed(char c) { return c == ' ' || (c >= '!' && c <= '}' && c != '`'); }

void ContextNewPlayer::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // Every key of the frame in order: Enter confirms a name at its place
  // among them, and what follows it is not used.
  bool enter = false;
  for (const char c : menuTypedText()) {
    if (c == ENTER && !name.empty()) {
      enter = true;
      break;
    }
    if (c == BACKSPACE) {
      if (!name.empty()) {
        popSound()->playAtFrequency(2.0f, false);
        name.pop_back();
      }
    } else if (name.size() < MAX_LENGTH && isAllowed(c)) {
      popSound()->playRandomPitch(0.0f, 0.5f);
      name += c;
    }
  }

  // The caret blinks four times a second; the text is measured with it, so
  // it does not move when the caret comes and goes.
  const bool caret = int64_t(std::floor(time * 8.0)) % 2 == 0;
  int32_t width = 0, height = 0;
  nameLabel->font->getTextSize((name + "_").c_str(), nullptr, width, height);
  const Vector3 at = *nameLabel->getPosition();
  nameLabel->setPosition(-float(width / 2), at.y, at.z);
  nameLabel->text = caret ? name + "_" : name;

  okButton->disabled = name.empty() ? 1 : 0;
  if (!okButton->disabled && ((okButton->hovered && menuMousePressed()) || enter)) {
    global->profiles.createProfile(name);
    global->configuration.inGameHelp = 1;
    global->saveUserFiles();
    bFinished = 1;
  }
}

void ContextNewPlayer::renderContents() {
  if (auto* below = dynamic_cast<Context*>(prev)) below->renderContext();
  Context::renderContents();
}
