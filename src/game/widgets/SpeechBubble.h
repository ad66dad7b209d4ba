#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Renderable.h"

class BoxSkin;
class FontQuad;

// The index of the first byte `c` of `text` at or after `start`; -1 when there
// is none or `start` is not inside the text.
int32_t findChar(const std::string& text, char c, int32_t start);

// A panel with a few lines that a character says for a while: the story
// scenes put one beside the speaker, and each player's ship carries one. The
// bubble breaks its text into lines itself, at "|" marks or by wrapping
// words (at spaces and full-width spaces) to a third of the screen width,
// sizes a stretchable panel around the lines (its position is the panel's
// bottom-left corner), draws a soft shadow under it, and, with autoDelete,
// asks its parent to delete it when its time is over. The text is drawn
// apart from the panel, so a mirrored bubble still reads the right way. Owns
// its panel mesh.
class SpeechBubble : public Renderable {
 public:
  // Style 0: frame 0 of the sprite "speechBubble"; any other: frame 1.
  explicit SpeechBubble(int32_t style);
  ~SpeechBubble() override;

  // Lays out a new text shown for `time` seconds (0 or less: 0.1 s per byte,
  // at least 2.5 s). An empty text hides the bubble and keeps the old lines.
  void layout(std::string text, double time);
  // The time runs out; then, with autoDelete, the bubble asks to be deleted.
  void tick(double time, double dt) override;
  // Shadow, panel and lines, while there is time left.
  void render() override;

  uint8_t autoDelete = 1;
  int32_t style = 0;
  std::vector<std::string> lines;
  FontQuad* font = nullptr;  // not owned
  double timeLeft = 0.0;

 private:
  int32_t textWidth(const std::string& text) const;
  int32_t fontHeight() const;
  BoxSkin* panel = nullptr;  // the image; owned through bOwnsImage
};
