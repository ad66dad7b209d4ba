/*
 * Builds a seven-column strip once, then animates it. setGeometry lays the columns out along the
 * length with an amplitude, a bow and a u coordinate. Each tick advances every column's phase and
 * writes its position and half-height, then uploads once.
 */
#include "game/weapons/Lightning.h"

#include <cmath>

#include "engine/KezRand.h"
#include "engine/Quad.h"
#include "game/weapons/EffectKit.h"

Lightning::Lightning() {
  makeStrip("lightning", COLUMNS);
  for (Column& c : columns) {
    const float r1 = EffectKit::random();
    c.phase = EffectKit::TWO_PI * r1;
    const float r2 = EffectKit::random();
    const int sign = kezRand() % 2 ? 1 : -1;
    // The speed's size runs from 2π to 16π radians a second, and its sign is drawn per column.
    c.speed = float(sign) * (EffectKit::TWO_PI + 14.0f * EffectKit::PI * r2);
  }
}

void Lightning::setGeometry(float length, float bend, uint8_t newLocked) {
  locked = newLocked;
  if (strip()->width == length && bend == 0.0f) return;
  resize(length);
  thickness = thicknessOf(length, frameWidth);
  const float uEnd = frameWidth > 0.0f ? frameU0 + (frameU1 - frameU0) * length / frameWidth : frameU0;
  for (int k = 0; k < COLUMNS; ++k) {
    Column& c = columns[k];
    // s is 0 at both end columns and 1 at column 3, so the middle sways and bows most.
    const float s = std::sin(float(k) * EffectKit::PI / 6.0f);
    const float r = EffectKit::random();
    c.amplitude = length / 14.0f * s * (1.0f + r) * 0.25f;
    // Columns run from +length/2 at k 0 to −length/2 at k 6.
    c.x = length / 2.0f - float(k) * length / 6.0f;
    c.bow = -0.125f * length * bend * s;
    c.u = frameU0 + (uEnd - frameU0) * float(k) / 6.0f;
  }
}

void Lightning::tick(double, double dt) {
  if (bHidden) return;
  const float r = EffectKit::random();
  for (int k = 0; k < COLUMNS; ++k) {
    Column& c = columns[k];
    const float half = frameHeight * 0.5f * (std::sin(float(k) * EffectKit::PI / 6.0f) * thickness + 1.0f) * 0.5f;
    c.phase += c.speed * float(dt);
    const float sway = std::sin(c.phase) * c.amplitude;
    writeColumn(k, c.x + std::cos(c.phase) * c.amplitude, c.bow + sway, half, c.u + r);
  }
  upload();
}
