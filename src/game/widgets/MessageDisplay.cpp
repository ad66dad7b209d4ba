/*
 * Shows one message at a time at a fixed point, either as one fading TextLabel or as one
 * MessageText child per glyph and accent. showMessage deletes the previous children first, so only
 * the newest message is ever shown. tick lets the children run their own timelines and, with
 * deleteWhenEmpty, asks for the display's deletion once they have all gone. A display that is
 * never given a message therefore asks to be deleted on its first tick unless deleteWhenEmpty is
 * cleared.
 */
#include "game/widgets/MessageDisplay.h"

#include "engine/FontQuad.h"
#include "game/widgets/MessageText.h"
#include "game/widgets/TextLabel.h"

MessageDisplay::MessageDisplay(FontQuad* font, float x, float y, float z, bool letterByLetter)
    : font(font), position(x, y, z), letterByLetter(letterByLetter ? 1 : 0) {}

void MessageDisplay::tick(double time, double dt) {
  KezBase::tick(time, dt);
  // An empty text or a missing font leaves no children, so the next tick asks for deletion.
  if (deleteWhenEmpty && !firstChild) deleteMe = 1;
}

void MessageDisplay::showMessage(std::string text, double duration) {
  deleteChildren();
  if (text.empty() || !font) return;
  if (!letterByLetter) {
    auto* line = new TextLabel(position.x, position.y, position.z, text, font, 0xFFFFFFFF);
    line->delay = 0.0;
    // With 1 s fades the label is fully shown from 1 s to duration and gone at duration + 1.
    line->duration = duration + 1.0;
    line->fadeIn = 1.0;
    line->fadeOut = 1.0;
    line->textFlags = FontQuad::CENTER_X | FontQuad::BOTTOM;
    line->shadow = 0;
    append(line);
    return;
  }
  // A text that holds no symbol (it begins with a zero byte) shows nothing.
  const int32_t n = FontQuad::countSymbols(text.c_str());
  if (n <= 0) return;
  // The letters start spread over one second: with 4 symbols the delays are 0, 0.25, 0.5 and 0.75
  // s.
  const double step = 1.0 / n;
  int32_t width = 0, height = 0;
  font->getTextSize(text.c_str(), nullptr, width, height);
  // This starts the run half the text width left of the centre; the integer halving drops an odd
  // pixel.
  float x = position.x - float(width / 2);
  int32_t k = 0;
  for (int32_t i = 0; text[size_t(i)]; ++i, ++k) {
    // nextChar moves i over a multi-byte symbol, so k counts symbols, not bytes, for the delays.
    const uint16_t s = FontQuad::nextChar(text.c_str(), i);
    const FontQuad::SymbolData* d = font->symbol(s);
    const double delay = k * step;
    const float letterHeight = float(font->capHeight);
    // A symbol without a glyph (the space) keeps its place in the timing.
    append(new MessageText(d ? d->pBaseQuad : nullptr, Vector3(x, position.y, position.z), letterHeight, delay,
                           duration));
    // An accent is a second letter with the same delay, placed by the symbol's accent offset.
    if (d && d->pAccentQuad)
      append(new MessageText(d->pAccentQuad,
                             Vector3(x + float(d->accentX), position.y + float(d->accentY), position.z),
                             letterHeight, delay, duration));
    int32_t w = 0, h = 0;
    font->getSymbolSize(s, w, h);
    // The pen advances by the symbol's width plus its spacing, which is zero when the symbol has
    // no data.
    x += float(w + (d ? d->spacing : 0));
  }
}
