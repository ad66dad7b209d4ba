#pragma once
#include <string>

#include "engine/Renderable.h"

class FontQuad;

// A line of text that appears after `delay`, fades in over `fadeIn`, stays,
// fades out over the last `fadeOut` seconds of `duration` and then, with
// `autoDelete`, asks its parent to delete it. Its time runs only while it is
// ticked. The Renderable's colour is the text colour; with both fades 0 or
// less its alpha is never touched (plain captions keep their colour for
// good). Owners set the timing, textFlags and shadow after construction.
class TextLabel : public Renderable {
 public:
  TextLabel(float x, float y, float z, const std::string& text, FontQuad* font, uint32_t colour);

  // The timeline; the children are not ticked.
  void tick(double time, double dt) override;
  // The text (with a shadow 4 units below, when allowed), unless hidden,
  // waiting or finished.
  void render() override;

  uint8_t autoDelete = 1;
  uint8_t shadow = 1;
  double delay = 0.0;
  double duration = 999999.0;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  int32_t textFlags = 1;
  FontQuad* font = nullptr;  // not owned
  std::string text;
  double elapsed = 0.0;
};
