/*
 * Builds the shared parts of wizard pages. Each helper makes one widget, places it relative to the
 * view's half sizes, appends it to the page and returns it. showUploadOutcome turns an upload's
 * final status into status lines and sets the state of the Next button.
 */
#include "game/frontend/WizardPages.h"

#include <string>

#include "engine/Context.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/TextLabel.h"

namespace {

constexpr int32_t WIZARD_BOTTOM_BUTTON_WIDTH = 128;

float halfWidth() { return float(viewWidth() / 2); }
float halfHeight() { return float(viewHeight() / 2); }

template <class Button>
Button* addBottomButton(Context* page, float x, int32_t textId) {
  // Every bottom button sits 50 above the bottom edge of the view, and setValue gives it the 128
  // width.
  auto* button = new Button(x, 50.0f - halfHeight(), 0.0f, menuText(textId), "");
  button->setValue(WIZARD_BOTTOM_BUTTON_WIDTH);
  page->append(button);
  return button;
}

}  // namespace

void setUpWizardPage(Context* page) {
  page->bDeleteWhenFinished = 1;
  // Without the global state, the page gets no backdrop.
  page->background = global ? global->menuBackground : nullptr;
}

TextLabel* addPageTitle(Context* page, const char* text) {
  auto* title = new TextLabel(0.0f, halfHeight() - 50.0f, 0.0f, text, menuFont("fontLarge"), 0xFFFFFFFF);
  title->textFlags |= 4;
  page->append(title);
  return title;
}

MessageViewer* addStatusLines(Context* page) {
  auto* lines = new MessageViewer();
  lines->position = Vector3(0.0f, float(lines->maxLines) * lines->lineSpacing * -0.5f, 0.0f);
  page->append(lines);
  return lines;
}

MenuButtonBack* addCancelButton(Context* page) {
  return addBottomButton<MenuButtonBack>(page, 100.0f - halfWidth(), TEXT_CANCEL);
}

MenuButton* addNextButton(Context* page, int32_t textId) {
  return addBottomButton<MenuButton>(page, halfWidth() - 100.0f, textId);
}

MenuButton* addHelpButton(Context* page) { return addBottomButton<MenuButtonOpenHelp>(page, 0.0f, TEXT_HELP); }

int32_t showUploadOutcome(MessageViewer* lines, MenuButton* next, HTTPfile& upload, int32_t doneText) {
  // Any status other than SUCCEEDED or FAILED changes nothing. The status is returned either way,
  // so the page can tell when to stop polling.
  const int32_t status = upload.getStatus();
  if (status == HTTPfile::SUCCEEDED) {
    lines->addMessage(menuText(TEXT_CONNECTED));
    for (const std::string& line : upload.replyLines) lines->addMessage(line);
    lines->addMessage(menuText(doneText));
    next->caption = menuText(TEXT_FINISH);
    next->disabled = 0;
  } else if (status == HTTPfile::FAILED) {
    lines->addMessage(upload.errorText);
    lines->addMessage(menuText(TEXT_CHECK_CONNECTION));
    lines->addMessage(menuText(TEXT_FAILED));
  }
  return status;
}
