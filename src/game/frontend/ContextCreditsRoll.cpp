/*
 * Lays out the credits as rows of labels under the `lines` node and scrolls them upward. Rows are
 * added top to bottom: each add lowers nextLineY by 1.15 times the font's height, so later rows
 * start lower and arrive later. Every tick moves each label by velocity × dt and sets its alpha
 * from alphaAt against the camera's current view. It hides a label at alpha 0 and marks it for
 * deletion once it is 64 units above the top.
 */
#include "game/frontend/ContextCreditsRoll.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/TextLabel.h"

namespace {

constexpr float FADE_SPAN = 128.0f;
constexpr float BOTTOM_MARGIN = 32.0f;
constexpr float GONE_ABOVE_TOP = 64.0f;
constexpr float ROW_PITCH = 1.15f;

int32_t creditsTextWidth(FontQuad* font, const std::string& text) {
  int32_t width = 0, height = 0;
  font->getTextSize(text.c_str(), nullptr, width, height);
  return width;
}

// The rows of the credits after the heading (text ids; -1 the empty text,
// -2 a single space).
struct CreditRow {
  int32_t left, right;
};
constexpr int32_t NONE = -1;
constexpr int32_t SPACE = -2;
constexpr int32_t CREDITS_TITLE_TEXT = 293;
constexpr CreditRow FIRST_ROWS[] = {
    {294, NONE}, {NONE, NONE}, {295, NONE}, {NONE, NONE}, {297, SPACE}, {298, SPACE}, {299, 300}, {301, 302},
    {304, 305},  {306, 307},   {308, 309},  {NONE, 310},  {NONE, 1239}, {NONE, 1240}, {311, 312}, {313, 314},
};
// Then one row per name line, with no role beside it.
constexpr int32_t LAST_NAMES_FIRST = 315;
// Ids 315 to 357 give 43 rows; with the sixteen rows above, that makes 59.
constexpr int32_t LAST_NAMES_LAST = 357;

std::string creditText(int32_t id) {
  if (id == NONE) return "";
  if (id == SPACE) return " ";
  return menuText(id);
}

}  // namespace

ContextCreditsRoll::ContextCreditsRoll() {
  bDeleteWhenFinished = 1;
  lines = new KezBase();
  append(lines);
  const int32_t halfHeight = viewHeight() / 2;
  // For example, a view 600 high gives a first row at y = -268.
  nextLineY = float(32 - halfHeight);
  // Seen from below the plane: rows higher up look further away.
  if (camera) {
    // The camera is moved down by half the view and ticked once, so the new position is applied
    // before tickContents reads the view rectangle.
    camera->position.y = -float(halfHeight);
    camera->tick(0.0, 0.0);
  }
}

void ContextCreditsRoll::addHeading(std::string text) {
  FontQuad* font = menuFont("fontLarge");
  struct Layer {
    float depth;
    uint32_t colour;
    uint8_t shadow;
  } layers[] = {{10.0f, 0xFFC0C0C0, 1}, {5.0f, 0xFF808080, 1}, {0.0f, 0xFFFFFFFF, 0}};
  for (const Layer& layer : layers) {
    auto* label = new TextLabel(0.0f, nextLineY, layer.depth, text, font, layer.colour);
    label->shadow = layer.shadow;
    label->textFlags = FontQuad::CENTER_X;
    lines->append(label);
  }
  nextLineY -= ROW_PITCH * float(font->maxHeight);
}

void ContextCreditsRoll::addNames(std::string left, std::string right) {
  // The grey copy at depth 5 is added only when the detail option is 1 or more. Every row advances
  // by the same pitch, even when both texts are empty.
  if (getDetailLevelOption() >= 1) addLine(left, right, 5.0f, 0xFF808080);
  addLine(left, right, 0.0f, 0xFFFFFFFF);
  nextLineY -= ROW_PITCH * float(menuFont("fontMedium")->maxHeight);
}

void ContextCreditsRoll::addLine(std::string left, std::string right, float depth, uint32_t colour) {
  FontQuad* font = menuFont("fontMedium");
  TextLabel* label;
  if (right.empty()) {
    label = new TextLabel(0.0f, nextLineY, depth, left, font, colour);
    label->textFlags = FontQuad::CENTER_X;
  } else {
    // x is minus the width of `left` plus three spaces, which puts the middle of the six-space gap
    // on x = 0. For example, "Art" 30 wide with spaces 5 wide each gives x = -45 and a gap from
    // -15 to 15.
    const float x = -float(creditsTextWidth(font, left + "   "));
    label = new TextLabel(x, nextLineY, depth, left + "      " + right, font, colour);
    label->textFlags = 0;
  }
  label->shadow = 0;
  lines->append(label);
}

void ContextCreditsRoll::buildRoll() {
  addHeading(menuText(CREDITS_TITLE_TEXT));
  for (const CreditRow& row : FIRST_ROWS) addNames(creditText(row.left), creditText(row.right));
  for (int32_t id = LAST_NAMES_FIRST; id <= LAST_NAMES_LAST; ++id) addNames("", menuText(id));
}

int32_t ContextCreditsRoll::alphaAt(float y, float top, float bottom) {
  float level = 1.0f;
  // The top fade is tested first, so it wins where the two bands overlap. For example, with top
  // 300 and bottom -300, y = 236 gives 64/128 = 0.5 and alpha 127, while y = -236 gives 32/128 =
  // 0.25 and alpha 63.
  if (y > top - FADE_SPAN) level = std::clamp((top - y) / FADE_SPAN, 0.0f, 1.0f);
  else if (y < bottom + FADE_SPAN + BOTTOM_MARGIN)
    level = std::clamp((y - (bottom + BOTTOM_MARGIN)) / FADE_SPAN, 0.0f, 1.0f);
  return int32_t(255.0f * level);
}

void ContextCreditsRoll::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // Without a camera, the default ViewRect supplies the fade bounds.
  const ViewRect view = camera ? camera->getViewRect(0.0f) : ViewRect();
  const Vector3 step(velocity.x * float(dt), velocity.y * float(dt), velocity.z * float(dt));
  for (KezBase* k = lines->firstKezChild(); k; k = k->nextKezSibling()) {
    auto* label = dynamic_cast<Renderable*>(k);
    if (!label) continue;
    // The alpha and deletion tests use the moved height, so each label is judged where it will be
    // drawn this frame.
    const Vector3 at = *label->getPosition();
    label->setPosition(at.x + step.x, at.y + step.y, at.z + step.z);
    const float y = at.y + step.y;
    const int32_t alpha = alphaAt(y, view.top, view.bottom);
    // The alpha is recomputed from the height alone every frame, so a label's earlier alpha has no
    // effect.
    label->colour = withAlpha(label->colour, alpha);
    label->bHidden = alpha == 0 ? 1 : 0;
    // A label is deleted only once it is more than 64 units above the top, after its alpha has
    // already reached 0.
    if (y - GONE_ABOVE_TOP > view.top) label->deleteMe = 1;
  }
}
