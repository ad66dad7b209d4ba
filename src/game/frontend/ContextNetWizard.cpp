#include "game/frontend/ContextNetWizard.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstring>

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezNetwork.h"
#include "game/core/Global.h"
#include "game/frontend/ContextNetSpeedTest.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuCheckbox.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/UploadField.h"
#include "game/frontend/WizardPages.h"
#include "game/net/NetAddress.h"
#include "platform/UdpSocket.h"

namespace {

constexpr int32_t WIZARD_TEXT_TITLE = 136;
constexpr int32_t WIZARD_TEXT_INTRO = 138;          // then 139-141 after an empty line
constexpr int32_t TEXT_RUN_ON_DESKTOP = 142;  // and its help, 143
constexpr int32_t TEXT_TEST_SUCCEEDED = 144;
constexpr int32_t TEXT_CONTINUE_ANYWAY = 145;
constexpr const char* TEST_PATH = "/qmx/nettest.php";

// Reads one decimal number of 1 to `maxDigits` digits at `pos`.
bool readNumber(const std::string& text, size_t& pos, size_t maxDigits, uint32_t& value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    if (pos - start == maxDigits) return false;
    value = value * 10 + uint32_t(text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

// Binds the local-network port and lets it go again. Another copy hosting a
// local game holds it: that is worth a line in the log, not an end.
void probeLanPort() {
  UdpSocket socket;
  bool bound = socket.open() && socket.bind(Ipv4Endpoint{0, uint16_t(ContextNetWizard::LAN_PORT)});
  if (!bound)
    KEZ_LOG("Warning: could not bind UDP port %d (%s); another program may be using it. The test goes on.",
            ContextNetWizard::LAN_PORT, KezNetwork::getWSAErrorString(socket.lastError()).c_str());
  socket.close();
}

}  // namespace

ContextNetWizard::ContextNetWizard() {
  setUpWizardPage(this);
  const Configuration& c = global->configuration;
  savedFullScreen = c.fullScreen != 0;
  bRunOnDesktop = c.networkConfigured ? 0 : 1;
  const float w2 = float(viewWidth() / 2), h2 = float(viewHeight() / 2);

  addPageTitle(this, menuText(WIZARD_TEXT_TITLE));
  statusViewer = addStatusLines(this);
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  addHelpButton(this);
  append(new MenuCheckbox(w2 - 100.0f, 100.0f - h2, 0.0f, menuText(TEXT_RUN_ON_DESKTOP),
                          menuText(TEXT_RUN_ON_DESKTOP + 1), &bRunOnDesktop));
  assignMenuHotkeys(this);

  statusViewer->addMessage(menuText(WIZARD_TEXT_INTRO));
  statusViewer->addMessage("");
  for (int32_t id = WIZARD_TEXT_INTRO + 1; id <= WIZARD_TEXT_INTRO + 3; ++id) statusViewer->addMessage(menuText(id));
}

ContextNetWizard::~ContextNetWizard() {
  // The request's state is shared with its worker, so it may go even while
  // the request runs.
  delete upload;
  restoreDisplay();
}

bool ContextNetWizard::parseMasterServer(const std::string& reply, NetAddress& out) {
  const char* blanks = " \t\r\n";
  size_t first = reply.find_first_not_of(blanks);
  if (first == std::string::npos) return false;
  const std::string text = reply.substr(first, reply.find_last_not_of(blanks) - first + 1);
  uint32_t octets[4], port = 0;
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (!readNumber(text, pos, 3, octets[i]) || octets[i] > 255) return false;
    if (pos >= text.size() || text[pos] != (i < 3 ? '.' : ':')) return false;
    ++pos;
  }
  if (!readNumber(text, pos, 5, port) || pos != text.size() || port < 1 || port > 65535) return false;
  out = NetAddress(htonl((octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3]), int(port));
  return true;
}

void ContextNetWizard::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (nextButton->wasClicked()) {
    // Next is disabled while the test runs, so a click with a request is
    // the one after its outcome.
    if (!upload) {
      startTest();
    } else {
      bFinished = 1;
      restoreDisplay();
      global->contextManager->push(new ContextNetSpeedTest());
    }
  }
  if (upload) {
    const int32_t status = upload->getStatus();
    if (status == HTTPfile::FAILED || status == HTTPfile::SUCCEEDED) showOutcome(status);
  }
}

void ContextNetWizard::startTest() {
  nextButton->disabled = 1;
  Configuration& c = global->configuration;
  if (bRunOnDesktop) {
    c.fullScreen = 0;
    global->applyConfiguration();
  }
  statusViewer->addMessage(menuText(TEXT_STARTING));
  probeLanPort();
  KezBase fields;
  fields.append(new UploadField("gameName", "", c.tag, uint32_t(strnlen(c.tag, sizeof c.tag))));
  fields.append(new UploadField("gameVersion", "", c.version, uint32_t(strnlen(c.version, sizeof c.version))));
  const std::string host = HTTPfile::webServerHost();
  KEZ_LOG("Testing the connection: POST to host %s, path %s.", host.c_str(), TEST_PATH);
  upload = new HTTPfile(host, TEST_PATH, &fields, connectTimeout, totalTimeout);
}

void ContextNetWizard::showOutcome(int32_t status) {
  Configuration& c = global->configuration;
  NetAddress master;
  if (status == HTTPfile::SUCCEEDED && parseMasterServer(upload->replyText, master)) {
    c.masterServer = master;
    KEZ_LOG("Master server address set to %s.", master.toString().c_str());
    statusViewer->addMessage(menuText(TEXT_TEST_SUCCEEDED));
    statusViewer->addMessage(menuText(TEXT_DONE));
  } else {
    // An answer without an address leaves the game without a master server,
    // as a failed request does, so the player is told the same: whatever
    // the server said, then that the network features are missing.
    const bool answered = status == HTTPfile::SUCCEEDED;
    if (answered) {
      for (const std::string& line : upload->replyLines) statusViewer->addMessage(line);
    } else {
      statusViewer->addMessage(upload->errorText);
    }
    statusViewer->addMessage(menuText(TEXT_CHECK_CONNECTION));
    statusViewer->addMessage(menuText(TEXT_CONTINUE_ANYWAY));
    c.masterServer.clear();
    KEZ_LOG("Master server address cleared: %s.", answered ? "the answer holds no address" : "the test failed");
  }
  nextButton->disabled = 0;
}

void ContextNetWizard::restoreDisplay() {
  if (!global) return;
  Configuration& c = global->configuration;
  c.fullScreen = savedFullScreen ? 1 : 0;
  // Only a change of mode needs the configuration applied again.
  if (kez && kez->pKezGraphics && kez->pKezGraphics->bFullScreen != c.fullScreen) global->applyConfiguration();
}
