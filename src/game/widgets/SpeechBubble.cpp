#include "game/widgets/SpeechBubble.h"

#include <algorithm>
#include <cmath>

#include "engine/BoxSkin.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/Quad.h"
#include "engine/ResourceManager.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "language/Language.h"

namespace {
constexpr uint32_t TEXT_COLOUR = 0xFF80C0FF;
constexpr uint32_t SHADOW_COLOUR = 0x40000000;
constexpr float SHADOW_DROP = 4.0f;
constexpr int32_t MARGIN = 20;
constexpr int32_t SMALLEST = 40;

// Where a wrapped line may break: the first space or full-width space (`wide`,
// empty when the texts have none) that starts a symbol at or after `from`;
// -1 when there is none. `length` gets the bytes of the break.
int32_t findBreak(const std::string& text, const std::string& wide, int32_t from, size_t& length) {
  for (int32_t i = 0; i < int32_t(text.size()); ++i) {
    if (i >= from) {
      length = 1;
      if (text[size_t(i)] == ' ') return i;
      length = wide.size();
      if (!wide.empty() && text.compare(size_t(i), wide.size(), wide) == 0) return i;
    }
    // An escaped symbol is one place, never a break inside it.
    FontQuad::nextChar(text.c_str(), i);
  }
  return -1;
}
}  // namespace

int32_t findChar(const std::string& text, char c, int32_t start) {
  if (start < 0 || size_t(start) >= text.size()) return -1;
  const size_t at = text.find(c, size_t(start));
  return at == std::string::npos ? -1 : int32_t(at);
}

SpeechBubble::SpeechBubble(int32_t style) : style(style) {
  font = global ? global->fonts[Global::FONT_SMALL] : nullptr;
  // Without an engine (server-side tools) the bubble has no panel.
  if (kez && kez->resourceManager) {
    Quad* frame = dynamic_cast<Quad*>(menuSprite(style == 0 ? "speechBubble:0" : "speechBubble:1"));
    if (frame) {
      panel = new BoxSkin(frame);
      panel->setBorders(25, 15, 15, 25);
      image = panel;
      bOwnsImage = 1;
    }
  }
  layout("", 0.0);
}

SpeechBubble::~SpeechBubble() { lines.clear(); }

int32_t SpeechBubble::textWidth(const std::string& text) const {
  int32_t width = 0, height = 0;
  if (font) font->getTextSize(text.c_str(), nullptr, width, height);
  return width;
}

int32_t SpeechBubble::fontHeight() const { return font ? font->maxHeight : 0; }

void SpeechBubble::layout(std::string text, double time) {
  if (text.empty()) {
    timeLeft = 0.0;
    return;
  }
  timeLeft = time > 0.0 ? time : std::max(0.1 * double(text.size()), 2.5);
  lines.clear();
  int32_t widest = 0;
  std::string rest = text + " ";
  const int32_t maxWidth = viewWidth() / 3;
  // `gap`: the bytes of the mark or space at the cut, left out of both lines.
  auto takeLine = [&](size_t cut, size_t gap) {
    lines.push_back(rest.substr(0, cut));
    widest = std::max(widest, textWidth(lines.back()));
    // A cut at the very end leaves nothing after it.
    rest = cut < rest.size() ? rest.substr(cut + gap) : std::string();
  };
  if (findChar(rest, '|', 0) >= 0) {
    rest += "|";
    for (int32_t p; (p = findChar(rest, '|', 0)) >= 0;) takeLine(size_t(p), 1);
  } else {
    const Language* texts = global ? global->language : nullptr;
    const std::string wide = texts ? texts->wideSpace() : "";
    while (!rest.empty()) {
      int32_t last = 0;
      size_t lastGap = 1;
      size_t cut = rest.size(), gap = 1;
      for (;;) {
        size_t length = 1;
        const int32_t q = findBreak(rest, wide, last + 1, length);
        if (q < 0) break;
        if (textWidth(rest.substr(0, size_t(q))) <= maxWidth) {
          last = q;
          lastGap = length;
          continue;
        }
        // A single word wider than the limit makes a line of its own.
        cut = size_t(last > 0 ? last : q);
        gap = last > 0 ? lastGap : length;
        break;
      }
      takeLine(cut, gap);
    }
  }
  const int32_t height = std::max((fontHeight() + 1) * int32_t(lines.size()) + MARGIN, SMALLEST);
  const int32_t width = std::max(widest + MARGIN, SMALLEST);
  if (panel) {
    panel->build(float(width), float(height));
    panel->setAnchor(1);
  }
  onTransformChanged();
}

void SpeechBubble::tick(double time, double dt) {
  KezBase::tick(time, dt);
  timeLeft -= dt;
  if (timeLeft <= 0.0 && autoDelete) deleteMe = 1;
}

void SpeechBubble::render() {
  if (timeLeft <= 0.0) return;
  if (widgetShadowsShown()) {
    const Vector3 at = position;
    const uint32_t own = colour;
    colour = SHADOW_COLOUR;
    setPosition(at.x, at.y - SHADOW_DROP, at.z);
    Renderable::render();
    colour = own;
    setPosition(at.x, at.y, at.z);
  }
  Renderable::render();
  if (!font) return;
  const int32_t h = fontHeight();
  const int32_t x = int32_t(boundsCentre.x);
  int32_t y = int32_t(boundsCentre.y) + 5 + (int32_t(lines.size()) - 1) * h / 2;
  for (const std::string& line : lines) {
    font->drawTextAt(float(x), float(y), 0.0f, TEXT_COLOUR, FontQuad::CENTER_X | FontQuad::CENTER_Y, line.c_str());
    y -= h;
  }
}
