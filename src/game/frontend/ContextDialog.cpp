/*
 * Builds a message box's widgets from its fields and draws it over the screen beneath it. The
 * message is split at each "|", every line is measured in the medium font and the title in the
 * large one, and those sizes set the panel. The panel, labels and optional button are then stacked
 * from the top of the text block downward.
 */
#include "game/frontend/ContextDialog.h"
#include "game/frontend/FrontendCommon.h"

#include <vector>

#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuToggle.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr float MIN_WIDTH = 192.0f;
constexpr float MARGIN = 100.0f;
constexpr float DIALOG_BUTTON_WIDTH = 128.0f;

float dialogTextWidth(const FontQuad* font, const std::string& text) {
  int32_t w = 0, h = 0;
  font->getTextSize(text.c_str(), nullptr, w, h);
  return float(w);
}

TextLabel* whiteLine(float x, float y, float z, const std::string& text, FontQuad* font) {
  auto* label = new TextLabel(x, y, z, text, font, 0xFFFFFFFF);
  label->shadow = 0;
  return label;
}
}  // namespace

ContextDialog::ContextDialog() { bDeleteWhenFinished = 1; }

void ContextDialog::layout() {
  FontQuad* large = menuFont("fontLarge");
  FontQuad* medium = menuFont("fontMedium");

  std::vector<std::string> lines;
  // The added bar ends the last line too, so the loop takes it: "a|b" becomes "a|b|", giving "a"
  // and "b"; an empty message gives one empty line.
  message += "|";
  for (size_t bar; (bar = message.find('|')) != std::string::npos;) {
    lines.push_back(message.substr(0, bar));
    message.erase(0, bar + 1);
  }

  // The pitch is cut to whole pixels: a height of 20 gives 25, and 21 gives 26.25, cut to 26.
  const auto pitch = float(int32_t(float(medium->maxHeight) * 1.25f));
  const float titleStep = float(large->maxHeight) * 1.5f;
  float w = MIN_WIDTH, h = 0.0f;
  if (!title.empty()) {
    const float tw = dialogTextWidth(large, title);
    if (tw >= MIN_WIDTH) w = tw;
    h = titleStep;
  }
  for (const std::string& line : lines) {
    const float lw = dialogTextWidth(medium, line);
    if (lw >= w) w = lw;
    h += pitch;
  }
  if (hasOK) h += 2.0f * pitch + 40.0f;
  // The panel is never narrower than it is tall.
  if (w <= h) w = h;

  const float x = position.x, y = position.y, z = position.z;
  // c starts at the top of the text block, half the height above the centre, and drops by each
  // row's step.
  float c = h * 0.5f;
  append(new MenuToggle(x, y, z, "", w + MARGIN, h + MARGIN, true));
  if (!title.empty()) {
    append(whiteLine(x, y + c, z, title, large));
    c -= titleStep;
  }
  for (const std::string& line : lines) {
    append(whiteLine(x, y + c, z, line, medium));
    c -= pitch;
  }
  if (hasOK) {
    c -= 2.0f * pitch;
    auto* ok = new MenuButtonBack(x, y + c, z, menuText(TEXT_OK), "");
    ok->setValue(int32_t(DIALOG_BUTTON_WIDTH));
    append(ok);
  }
  assignMenuHotkeys(this);
}

void ContextDialog::onEnter(bool firstEnter) {
  if (firstEnter) playMenuSound("pop");
}

void ContextDialog::renderContents() {
  // When prev is not a Context, only the box is drawn.
  if (auto* below = dynamic_cast<Context*>(prev)) below->renderContext();
  Context::renderContents();
}
