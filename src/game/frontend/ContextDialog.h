#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "engine/KezMath.h"

// A message box drawn over the unchanged screen below it: an optional title,
// a message of one or more lines ("|" starts a new line) and an "OK" button,
// on a panel sized to the text. The creator sets the fields, calls layout
// once and pushes the box; "OK" or Escape close it and the screen stack then
// deletes it.
class ContextDialog : public Context {
 public:
  ContextDialog();

  // Builds the panel, the labels and the button from the fields. The message
  // is used up: it is left empty, so a second call finds one empty line.
  void layout();
  // "pop" on the first activation only, not when a screen above it closes.
  void onEnter(bool firstEnter) override;
  // The screen below first, then the box.
  void renderContents() override;

  Vector3 position;
  std::string title;    // empty: no title
  std::string message;  // "|" breaks a line
  uint8_t hasOK = 1;
};
