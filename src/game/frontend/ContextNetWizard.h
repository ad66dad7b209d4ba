#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "game/widgets/HTTPfile.h"

class MenuButton;
class MessageViewer;
class NetAddress;

// The network wizard's first page, the connection test: the first Next posts
// the game's name and version to the web server's "/qmx/nettest.php" and
// learns the master server's address from the reply; a reply without one is
// a failure like any other (shown as such, the address cleared). The Next
// after the outcome goes on to the speed test.
// A failed test does not stop the wizard. While the test runs the game can
// leave full screen ("Run test on desktop"); the page restores the display
// when it moves on and when it goes.
class ContextNetWizard : public Context {
 public:
  // The local-network game port, bound once while the test starts so that a
  // personal firewall asks about it now.
  static constexpr int LAN_PORT = 23006;

  ContextNetWizard();
  // Deletes the request (its worker keeps what it shares), then restores the
  // full-screen option and applies it.
  ~ContextNetWizard() override;

  void tickContents(double time, double dt) override;

  // The master server's address when `reply` is exactly "a.b.c.d:p" (blanks
  // and line ends around it ignored): four decimal numbers 0-255 and a port
  // 1-65535, nothing else. False for anything else; `out` is then untouched.
  static bool parseMasterServer(const std::string& reply, NetAddress& out);

  MessageViewer* statusViewer = nullptr;
  HTTPfile* upload = nullptr;
  MenuButton* nextButton = nullptr;
  bool savedFullScreen = false;
  uint8_t bRunOnDesktop = 0;
  // Time-outs of the test's request, seconds.
  double connectTimeout = HTTPfile::DEFAULT_CONNECT_TIMEOUT;
  double totalTimeout = HTTPfile::DEFAULT_TOTAL_TIMEOUT;

 private:
  void startTest();
  void showOutcome(int32_t status);
  void restoreDisplay();
};
