#pragma once
// The procedural art of every sprite sheet.
#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "game/startup/ResourceTable.h"

namespace art {

// Draws frame `frame` of the sheet `row` into a canvas of the frame's size.
void drawFrame(const resources::ResourceRow& row, int frame, Canvas& c);
// Draws a whole image that is one picture rather than a set of frames
// (backdrops, map); returns false when the sheet is made of frames.
bool drawWhole(const resources::ResourceRow& row, Canvas& c);
// Last touches on the finished pixels (0xAARRGGBB) that a canvas cannot hold,
// such as colour under zero alpha.
void finishSheet(const resources::ResourceRow& row, std::vector<uint32_t>& pixels);

}  // namespace art
