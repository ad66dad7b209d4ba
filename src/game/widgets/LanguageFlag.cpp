/*
 * Shows one language's flag and tracks whether the current screen's mouse point lies on it. A
 * mouse press while hovered stores the language and marks the top screen finished. render adds the
 * language's own name beside a hovered flag.
 */
#include "game/widgets/LanguageFlag.h"

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "language/Language.h"

namespace {
constexpr float NAME_OFFSET_X = 65.0f;
constexpr uint32_t NAME_COLOUR = 0xFFFFFFFF;
constexpr uint32_t NAME_SHADOW = 0x40000000;
}  // namespace

LanguageFlag::LanguageFlag(int32_t language_) : language(language_) {
  // The point test needs the inverse transform, kept with every transform.
  bHasInvXform = 1;
  // Language 2, for example, looks up "languageFlags:2".
  auto* frame = static_cast<Skin*>(kez->resourceManager->find(Kez::format("languageFlags:%d", int(language)), true));
  if (frame != image) setImage(frame);
  onTransformChanged();
}

void LanguageFlag::tick(double, double) {
  const Context* screen = kez ? kez->currentContext : nullptr;
  // hovered is only recomputed here, so render shows the name once a tick has found the pointer on
  // the flag.
  hovered = screen && containsPoint(screen->mouseWorld) ? 1 : 0;
  const KezInput* input = kez ? kez->input : nullptr;
  if (!hovered || !input || !input->anyMouseButtonPressed()) return;
  kez->defaultLanguage = language;
  // With no context manager or no top screen the language is still stored; only no screen
  // finishes.
  if (Context* top = global && global->contextManager ? global->contextManager->getTop() : nullptr)
    top->bFinished = 1;
}

void LanguageFlag::render() {
  Renderable::render();
  if (!hovered || !global || !global->language) return;
  auto* font = dynamic_cast<FontQuad*>(kez->resourceManager->find("fontMedium", true));
  if (!font) return;
  // The name in its own language: no language is chosen yet.
  font->drawTextShadowedAt(position.x + NAME_OFFSET_X, position.y, position.z, NAME_COLOUR, FontQuad::CENTER_Y,
                           global->language->getTextAt(Language::TEXT_OWN_NAME, language), 0.0f, -4.0f, 0.0f,
                           NAME_SHADOW);
}
