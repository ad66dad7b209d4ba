#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "engine/KezMath.h"

// A text crawl: rows of labels placed one below the other on a plane that the
// roll's own camera sees from below at a slant, all moving up at a steady
// speed, fading in over the bottom of the view and out under its top, and
// deleted once they have passed the top. The credits and the opening story
// fill one and keep it as a child screen; it never finishes by itself. Not
// registered under a name of its own.
class ContextCreditsRoll : public Context {
 public:
  // An empty roll whose first row will start 32 units above the bottom of the view.
  ContextCreditsRoll();

  // A heading row: the text three times in "fontLarge", two grey copies
  // behind the white one for a raised look.
  void addHeading(std::string text);
  // A row of up to two texts in "fontMedium" (see addLine), with a grey copy
  // behind it at Detail 1 or more; an empty row keeps its place.
  void addNames(std::string left, std::string right);
  // One label of a row at the given depth and colour: nothing but `left`
  // centred when `right` is empty, else both texts with the gap between them
  // centred on x = 0.
  void addLine(std::string left, std::string right, float depth, uint32_t colour);
  // The game's credits: one heading and 59 rows.
  void buildRoll();

  // The labels move up by velocity x dt and take the alpha of their height.
  void tickContents(double time, double dt) override;

  // A label's alpha at height y in a view from `bottom` to `top`: 0 up to 32
  // units above the bottom, rising to 255 at 160 above it, 255 up to 128
  // below the top, falling to 0 at the top.
  static int32_t alphaAt(float y, float top, float bottom);

  KezBase* lines = nullptr;  // a child; holds the labels
  Vector3 velocity{0.0f, 20.0f, 0.0f};
  float nextLineY = 0.0f;
};
