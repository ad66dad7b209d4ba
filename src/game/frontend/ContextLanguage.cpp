#include "game/frontend/ContextLanguage.h"

#include <cmath>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/Renderable.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "language/Language.h"

namespace {
constexpr float FLAG_SPACING = 128.0f;
}

ContextLanguage::ContextLanguage() {
  clearColour = 0xFF000000;
  bEscapable = 0;
  bDeleteWhenFinished = 1;
  for (int32_t i = 0; i < LANGUAGES; ++i) {
    flags[i] = new Renderable();
    flags[i]->setImage(static_cast<Skin*>(kez->resourceManager->find(Kez::format("languageFlags:%d", int(i)), true)));
    flags[i]->setPosition(float(i - LANGUAGES / 2) * FLAG_SPACING, 0.0f, 0.0f);
    append(flags[i]);
  }
}

void ContextLanguage::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  const KezInput* input = kez->input;
  bool click = input && (input->mouseState.rgbButtons[0] & 0x80) && !(input->previousMouseState.rgbButtons[0] & 0x80);
  if (!click) return;
  int32_t language = flagAt(mouseWorld.x, mouseWorld.y);
  if (language >= 0) choose(language);
}

int32_t ContextLanguage::flagAt(float x, float y) const {
  for (int32_t i = 0; i < LANGUAGES; ++i) {
    const Skin* image = flags[i]->image;
    if (std::fabs(x - flags[i]->position.x) <= image->width / 2.0f &&
        std::fabs(y - flags[i]->position.y) <= image->height / 2.0f)
      return i;
  }
  return -1;
}

void ContextLanguage::choose(int32_t language) {
  kez->defaultLanguage = language;
  bFinished = 1;
}

void ContextLanguage::renderContents() {
  Context::renderContents();
  FontQuad* font = global->fonts[Global::FONT_SMALL];
  if (!font) return;
  for (int32_t i = 0; i < LANGUAGES; ++i)
    font->drawTextAt(flags[i]->position.x, -40.0f, 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X,
                     global->language->getTextAt(Language::TEXT_OWN_NAME, i));
}
