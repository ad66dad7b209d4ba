#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class Quad;
class Texture;

// A horizontal bar showing a fraction from 0 to 1, drawn from two frames of one
// sprite sheet: the background frame as the bar's own image and, over it, the
// fill frame cut down from its right side to the fraction. The fill starts at
// the left edge of a fill frame centred on the bar and follows every move,
// turn, scale and colour of the bar. Not a registered class.
class ProgressBar : public Renderable {
 public:
  // `backgroundFrame` < 0: no background, only the fill is drawn. The texture
  // is not owned; it must outlive the bar.
  // A null texture makes a bar that keeps its value and draws nothing.
  ProgressBar(Texture* texture, int32_t backgroundFrame, int32_t fillFrame);
  ~ProgressBar() override;

  // Stores `x` as given; the fill shows it clamped to 0..1 (NaN shows as 0).
  void setValue(float x);

  // The background (when the bar has one) and the fill in the bar's colour;
  // nothing while hidden.
  void render() override;
  // The bar's own transform, then its world matrix becomes the fill's post matrix.
  void onTransformChanged() override;

  Texture* texture = nullptr;
  int32_t fillFrame = 0;
  float value = 0.0f;
  Renderable fill;

 private:
  Quad* fillQuad = nullptr;  // owned by `fill`
};
