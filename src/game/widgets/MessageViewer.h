#pragma once
#include <string>
#include <vector>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class FontQuad;

// An on-screen log of short lines: each message is appended (and written to
// the log file), the oldest lines are dropped beyond `maxLines`, and the
// whole block may fade out `fadeDelay` seconds after the newest message (in
// its last second). The owner sets the fields after construction.
class MessageViewer : public KezBase {
 public:
  // The start values, with the application's "fontMedium" (none before the
  // fonts are loaded: nothing is drawn without a font).
  MessageViewer();

  // The font, and a line spacing of minus its height.
  void setFont(FontQuad* newFont);
  void addMessage(const std::string& text);

  // The fade of this frame; the children are not ticked.
  void tick(double time, double dt) override;
  // The lines from the oldest to the newest, each `lineSpacing` below the one
  // before; with growUpward the newest stays at `position`.
  void render() override;

  int32_t maxLines = 10;
  Vector3 position;
  float lineSpacing = -10.0f;
  uint32_t colour = 0xFFFFFFFF;
  int32_t textFlags = 1;
  double fadeDelay = 0.0;  // 0 or less: never fades
  uint8_t growUpward = 0;
  uint8_t dimOlder = 0;
  uint8_t hidden = 0;
  FontQuad* font = nullptr;  // not owned
  std::vector<std::string> lines;
  double lastMessageTime = 0.0;
  float alpha = 0.0f;
};
