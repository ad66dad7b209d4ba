#pragma once

// The error message box. Without a usable display (headless, or the offscreen or
// dummy video driver) the text goes to standard error instead, so a fatal error
// never blocks a test or a server run. The text is always written to standard
// error as well.
namespace PlatformMessageBox {

void showError(const char* title, const char* text);

// True when a message box can be shown to a person.
bool displayAvailable();

}  // namespace PlatformMessageBox
