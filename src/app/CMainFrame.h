#pragma once
#include <memory>
#include <string>

#include "platform/PlatformWindow.h"

// The frame window: carries the close request, focus changes and mouse clicks
// to the engine, and runs the orderly stop.
class CMainFrame : public PlatformWindow::Handler {
 public:
  // Creates the hidden window; null (with `error`) when there is no display.
  static std::unique_ptr<CMainFrame> create(const std::string& title, std::string& error);
  ~CMainFrame() override;

  // Dispatches every waiting event, including a close posted earlier.
  void pumpMessages();
  // Posts a close request, handled on the next pass before any frame.
  void postClose() { closePosted_ = true; }
  bool isDestroyed() const { return window_->isDestroyed(); }

  void onClose() override;
  void onActivate(bool active) override;
  void onLButtonDown(int x, int y) override;

 private:
  explicit CMainFrame(PlatformWindow* w) : window_(w) {}
  static void openWebPage(const std::string& url);

  PlatformWindow* window_;
  bool closePosted_ = false;
};
