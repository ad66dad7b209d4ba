#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class FontQuad;

// One place on a screen where a big message is shown for a while, replacing
// what the place showed before: as a whole line that fades in and out (a
// TextLabel), or letter by letter, each letter a MessageText that pops up in
// turn within one second, stays and fades. The messages are the children;
// the place draws them with the object base's render. Letters and labels
// delete themselves when their time is over.
class MessageDisplay : public KezBase {
 public:
  // `x`, `y`, `z`: the horizontal centre and the line's y. The font is not owned.
  MessageDisplay(FontQuad* font, float x, float y, float z, bool letterByLetter);

  // The previous message goes at once; an empty text leaves the place empty.
  // `duration`: seconds the message stays (a line is fully shown from 1.0 s to
  // `duration` and gone after `duration` + 1.0 s).
  void showMessage(std::string text, double duration);
  // The children; with deleteWhenEmpty, the place asks to be deleted once it
  // has no message.
  void tick(double time, double dt) override;

  uint8_t deleteWhenEmpty = 1;
  FontQuad* font = nullptr;
  Vector3 position;
  uint8_t letterByLetter = 0;
};
