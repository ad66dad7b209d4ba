/*
 * Animates the plasma band as sixteen strip columns. setGeometry lays them out along the length,
 * and tick moves each one on its own sine before uploading.
 */
#include "game/weapons/Plasma.h"

#include <cmath>

#include "engine/Quad.h"
#include "game/weapons/EffectKit.h"

Plasma::Plasma() {
  smoothSheet = EffectKit::sheet("plasmaSmooth");
  noiseSheet = EffectKit::sheet("plasmaNoise");
  makeStrip("plasmaSmooth", COLUMNS);
  for (int k = 0; k < COLUMNS; ++k) {
    // Phases step by 2pi/15, so column 15 is a full turn ahead of column 0; 4pi rad/s makes two
    // waves a second.
    columns[k].phase = float(k) * EffectKit::TWO_PI / 15.0f;
    columns[k].speed = 4.0f * EffectKit::PI;
  }
}

void Plasma::setGeometry(float length, float, uint8_t locked) {
  strip()->texture = locked ? noiseSheet : smoothSheet;
  if (strip()->width == length) return;
  resize(length);
  thickness = thicknessOf(length, frameWidth);
  const float uEnd = frameWidth > 0.0f ? frameU0 + (frameU1 - frameU0) * length / frameWidth : frameU0;
  for (int k = 0; k < COLUMNS; ++k) {
    Column& c = columns[k];
    const float s = std::sin(float(k) * EffectKit::PI / 15.0f);
    // sin(k pi/15) is 0 at both ends, so the ends stay still and the middle swings most: a length
    // of 160 gives an amplitude of up to 10.
    c.amplitude = length / 16.0f * s;
    c.x = length / 2.0f - float(k) * length / 15.0f;
    c.bow = 0.0f;
    c.u = frameU0 + (uEnd - frameU0) * float(k) / 15.0f;
  }
}

void Plasma::tick(double time, double dt) {
  if (bHidden) return;
  const float uOffset = float(std::fmod(2.0 * time, 1.0));
  for (int k = 0; k < COLUMNS; ++k) {
    Column& c = columns[k];
    const float half = frameHeight * 0.5f * (std::sin(float(k) * EffectKit::PI / 15.0f) * thickness + 1.0f) * 0.5f;
    c.phase += c.speed * float(dt);
    writeColumn(k, c.x, c.bow + std::sin(c.phase) * c.amplitude, half, c.u + uOffset);
  }
  upload();
}
