#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/net/MessageLines.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MessageViewer.h"

namespace {
// A network client's messages: four lines in the small font, right-aligned
// above the bottom right corner, the newest lowest and the older ones dimmed,
// fading 4 s after the newest.
class ClientMessageLines : public MessageViewer, public MessageLines {
 public:
  ClientMessageLines() {
    setFont(global ? global->fonts[Global::FONT_SMALL] : nullptr);
    position = Vector3(float(viewWidth() / 2), -float(viewHeight() / 2), 0.0f);
    maxLines = 4;
    fadeDelay = 4.0;
    textFlags = 10;
    growUpward = 1;
    dimOlder = 1;
  }

  void addMessage(const std::string& text) override { MessageViewer::addMessage(text); }
  const std::vector<std::string>& shownLines() const override { return lines; }
  KezBase* object() override { return this; }
};

const bool installed = [] {
  MessageLines::make = []() -> MessageLines* { return new ClientMessageLines(); };
  return true;
}();
}  // namespace
