/*
 * Keeps a short list of text lines and draws them as a block whose alpha fades out after a quiet
 * period. addMessage logs and appends a line, trims the list to maxLines, and stamps the frame
 * time. tick turns that stamp into alpha, and render draws the lines from the oldest down.
 */
#include "game/widgets/MessageViewer.h"

#include <algorithm>
#include <cstddef>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"

MessageViewer::MessageViewer() { setFont(global ? global->fonts[Global::FONT_MEDIUM] : nullptr); }

void MessageViewer::setFont(FontQuad* newFont) {
  font = newFont;
  // lineSpacing is negative, so each next line goes down by one font height. Without a font the
  // spacing is kept.
  if (font) lineSpacing = -float(font->maxHeight);
}

void MessageViewer::addMessage(const std::string& text) {
  // The text is an argument, never a format: it may come from a peer.
  std::string line = Kez::format("> %s", text.c_str());
  if (Logger* log = kezLogger()) log->log("%s(): %s", "MessageViewer::addMessage", line.c_str());
  // The plain text is stored; the "> " prefix goes only to the log.
  lines.push_back(text);
  const size_t limit = size_t(std::max(maxLines, 0));
  // A maxLines of 0 or less empties the list; with a limit of 10 and 11 lines, the oldest one is
  // erased.
  if (lines.size() > limit) lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(limit));
  lastMessageTime = kez ? kez->getFrameTime() : 0.0;
}

void MessageViewer::tick(double, double) {
  if (fadeDelay <= 0.0) {
    alpha = 1.0f;
    return;
  }
  const double now = kez ? kez->getFrameTime() : 0.0;
  const double end = lastMessageTime + fadeDelay, start = end - 1.0;
  // With fadeDelay 5 and a message at 10 s, alpha is 1 until 14 s, 0.5 at 14.5 s and 0 from 15 s.
  alpha = float(1.0 - std::clamp((now - start) / (end - start), 0.0, 1.0));
}

void MessageViewer::render() {
  // The !(alpha > 0) test also skips a NaN alpha.
  if (hidden || !(alpha > 0.0f) || !font) return;
  const uint32_t c = withAlpha(colour, int32_t(float(colour >> 24) * alpha));
  float y = position.y;
  // With 3 lines and spacing −20, drawing starts 40 units above position, so the newest line lands
  // on it.
  if (growUpward && !lines.empty()) y = position.y - float(lines.size() - 1) * lineSpacing;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool newest = i + 1 == lines.size();
    // Every line but the newest is drawn with scaleColour(c, 0.5) when dimOlder is set.
    const uint32_t lineColour = dimOlder && !newest ? scaleColour(c, 0.5f) : c;
    font->drawTextAt(position.x, y, position.z, lineColour, uint32_t(textFlags), lines[i].c_str());
    y += lineSpacing;
  }
}
