/*
 * Menu helpers built on the engine's `kez` and the game's `global`. Lookups by name go through the
 * resource manager and stop fatally when the result has the wrong type. Input, context and view
 * queries return null, zero, empty or 800×600 when there is no engine. Colours keep alpha in the
 * top byte.
 */
#include "game/widgets/FrontendServices.h"

#include "engine/BoxSkin.h"
#include "engine/Context.h"
#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/Quad.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "engine/Sound.h"
#include "game/core/Global.h"
#include "game/widgets/TextLabel.h"
#include "language/Language.h"

// An empty string is returned for a missing table, an unset language or an out-of-range id, so
// callers never receive null.
const char* menuText(int32_t id) {
  const Language* l = global ? global->language : nullptr;
  if (!l || l->currentLanguage < 0 || l->currentLanguage >= Language::LANGUAGE_MAX || id < 0 ||
      id >= Language::TEXT_COUNT)
    return "";
  return l->getText(id);
}

FontQuad* menuFont(const char* name) {
  // Without an engine (tools, tests) there are no resources to find.
  if (!kez || !kez->resourceManager) return nullptr;
  KezBase* found = kez->resourceManager->find(name, true);
  FontQuad* font = dynamic_cast<FontQuad*>(found);
  // A missing name gives null, which also fails the cast, so a missing name and a wrong type both
  // reach the error.
  if (!font) KEZ_ERROR(Kez::format("Resource '%s' is not a font.", name));
  return font;
}

Skin* menuSprite(const std::string& name) {
  if (!kez || !kez->resourceManager) return nullptr;
  Skin* skin = dynamic_cast<Skin*>(kez->resourceManager->find(name, true));
  if (!skin) KEZ_ERROR(Kez::format("Resource '%s' is not a sprite frame.", name.c_str()));
  return skin;
}

BoxSkin* menuBoxSkin(const std::string& frame, int32_t topAndBottom) {
  Quad* quad = dynamic_cast<Quad*>(menuSprite(frame));
  // When the sprite lookup returns null, the cast is null as well, so this error also covers a
  // missing frame.
  if (!quad) KEZ_ERROR(Kez::format("Sprite frame '%s' cannot be stretched.", frame.c_str()));
  BoxSkin* box = new BoxSkin(quad);
  box->setBorders(25, topAndBottom, 25, topAndBottom);
  return box;
}

void playMenuSound(const char* name) {
  Sound* sound = dynamic_cast<Sound*>(kez->resourceManager->find(name, true));
  if (!sound) KEZ_ERROR(Kez::format("Resource '%s' is not a sound.", name));
  sound->play();
}

KezInput* menuInput() { return kez ? kez->input : nullptr; }

bool menuMousePressed() {
  KezInput* input = menuInput();
  return input && input->anyMouseButtonPressed();
}

char menuFirstNewChar() {
  KezInput* input = menuInput();
  return input ? input->firstNewCharacter() : 0;
}

std::string menuTypedText() {
  KezInput* input = menuInput();
  return input ? input->typedText() : std::string();
}

Context* menuContext() { return kez ? kez->currentContext : nullptr; }

Vector3 menuMouse() {
  Context* c = menuContext();
  return c ? c->mouseWorld : Vector3();
}

int32_t viewWidth() { return kez && kez->pKezGraphics ? kez->pKezGraphics->fovWidth : 800; }
int32_t viewHeight() { return kez && kez->pKezGraphics ? kez->pKezGraphics->fovHeight : 600; }

bool widgetShadowsShown() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  // Shadows are off when alpha operations are broken or detail is below 1; without graphics, only
  // the detail level decides.
  return !(g && g->bBrokenAlphaOp) && getDetailLevelOption() >= 1;
}

uint32_t scaleColour(uint32_t colour, float factor) {
  auto channel = [&](int shift) {
    float v = float((colour >> shift) & 0xFF) * factor;
    // A factor above 1 (or a NaN) must not spill into the next channel.
    uint32_t c = v >= 255.0f ? 255u : v > 0.0f ? uint32_t(v) : 0u;
    return c << shift;
  };
  return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// The alpha is masked to one byte, so 256 becomes 0 and -1 becomes 255.
uint32_t withAlpha(uint32_t colour, int32_t alpha) { return (colour & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24); }

// Taking a 64-bit value lets callers pass sums past the int32 range. With low 5, high 3 and value
// 4, the value is first raised to 5 and then lowered to 3.
int32_t clampToRange(int64_t value, int32_t low, int32_t high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return int32_t(value);
}

TextLabel* newMenuTitle(int32_t textId) {
  auto* title = new TextLabel(0.0f, float(viewHeight() / 2 - 50), 0.0f, menuText(textId), menuFont("fontLarge"),
                              0xFFFFFFFF);
  title->textFlags = 1 | 4;
  return title;
}

// The division by 2 happens in integers before multiplying: at width 800 the columns fall at -300,
// 0 and 300, and at height 600 the row sits at -250.
float bottomRowX(int column) { return float(column * (viewWidth() / 2 - 100)); }
float bottomRowY() { return float(50 - viewHeight() / 2); }
