#pragma once
#include <cstdint>

#include "game/frontend/MenuTexts.h"

class Context;
class HTTPfile;
class MenuButton;
class MenuButtonBack;
class MessageViewer;
class TextLabel;

// The frame that the pages of the network wizard (and the upload pages built
// like them) share: a page made on demand over the menu backdrop, a white
// title at the top, a centred block of status lines, and the bottom row with
// Cancel on the left and Next (or Finish) on the right, each 128 wide. Every
// helper appends what it makes as the page's next child and returns it.

// Deleted when it finishes; the shared menu backdrop behind it.
void setUpWizardPage(Context* page);
// The title at (0, H/2 - 50) in "fontLarge", white, centred both ways.
TextLabel* addPageTitle(Context* page, const char* text);
// Ten lines in "fontMedium", the block centred on the screen.
MessageViewer* addStatusLines(Context* page);
// "  Cancel" (text 13) at (100 - W/2, 50 - H/2): closes the page.
MenuButtonBack* addCancelButton(Context* page);
// The button of text `textId` at (W/2 - 100, 50 - H/2).
MenuButton* addNextButton(Context* page, int32_t textId);
// "  Help" (text 15) at (0, 50 - H/2): opens the help screen.
MenuButton* addHelpButton(Context* page);

// An upload page's poll of its request, once per frame: when the outcome is
// reported, success shows "Connected.", the server's lines and the text
// `doneText`, and makes `next` an enabled Finish; failure shows the error,
// the advice to check the connection and "Failed.", and leaves `next`
// disabled. Nothing happens while the request runs or after its outcome.
// Returns the status the poll read (HTTPfile::Status).
int32_t showUploadOutcome(MessageViewer* lines, MenuButton* next, HTTPfile& upload, int32_t doneText);

// Text ids the pages share (Next and Cancel come with the menus' texts).
constexpr int32_t TEXT_FINISH = 14;
constexpr int32_t TEXT_HELP = 15;
constexpr int32_t TEXT_STARTING = 19;
constexpr int32_t TEXT_CONNECTED = 20;
constexpr int32_t TEXT_FAILED = 21;
constexpr int32_t TEXT_SUCCESS = 22;
constexpr int32_t TEXT_DONE = 23;
constexpr int32_t TEXT_CHECK_CONNECTION = 226;
