#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class Quad;

// The drawn beam of an arc: a strip of columns from the arc's origin (its
// left end sits at the position) that the owning arc reshapes every tick,
// with the length to its target, a sideways bend and whether it holds a
// target (`locked`), or with the full reach, 0 and 0 without one. A local
// effect: it registers nothing and lives as its arc's child.
class BeamEffect : public Renderable {
 public:
  virtual void setGeometry(float length, float bend, uint8_t locked) = 0;

  // One column of the strip: two vertices, the upper and the lower edge.
  struct Column {
    float bow = 0.0f;
    float x = 0.0f;
    float u = 0.0f;
    float amplitude = 0.0f;
    float phase = 0.0f;
    float speed = 0.0f;
  };

 protected:
  // An owned strip of 2 x `columns` vertices on frame 0 of `sheetName`
  // (without an engine there is no frame and the strip has no texture).
  void makeStrip(const char* sheetName, int columns);
  Quad* strip() const;
  // The frame's size and horizontal texture window (0 without a frame).
  float frameWidth = 0.0f;
  float frameHeight = 0.0f;
  float frameU0 = 0.0f;
  float frameU1 = 0.0f;
  float frameVTop = 0.0f;
  float frameVBottom = 0.0f;
  // (length / frame width - 1) x 0.5 + 1, or 1 without a frame.
  static float thicknessOf(float length, float frameWidth);
  // Width := length, height := the frame's, origin at the left middle.
  void resize(float length);
  // Writes both vertices of column k and (after the last) uploads.
  void writeColumn(int k, float x, float yMid, float half, float u);
  void upload();
};
