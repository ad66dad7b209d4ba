#pragma once
// Menu screens on the harness: the test's plain screen at the bottom, the
// screens under test pushed over it with a black backdrop (the star-field
// backdrop is built only after loading), and readers of their labels and of
// saved pictures.
#include <sstream>
#include <string>
#include <vector>

#include "support/MenuTestKit.h"
#include "HeadlessGame.h"
#include "engine/Camera.h"
#include "engine/ResourceManager.h"
#include "game/startup/Loader.h"
#include "game/records/ProfileData.h"
#include "game/startup/ResourceTable.h"
#include "game/widgets/TextLabel.h"

class ScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"fontLarge", "percentageBar", "musicMenu"});
    backdrop.clearColour = 0xFF000000;
    // Applying the configuration (the network wizard does when it goes)
    // must not restart the display here.
    global->configuration.fullScreen = kez->pKezGraphics->bFullScreen;
    global->configuration.screenResolution = 2;
  }
  // Pushes a screen over the test's own with the black backdrop.
  template <class Screen>
  Screen* open(Screen* s) {
    s->background = &backdrop;
    game.screens()->push(s);
    return s;
  }
 public:
  // Every sprite and sound that the game's world finds by name, as the
  // loading screen leaves them (those already loaded are left alone). Each is
  // loaded when it is first asked for (a texture also by one of its frames'
  // keys, "name:N"): decoding all of them up front was most of these tests'
  // CPU, and a test asks for a few.
  static void loadWorldResources() { HeadlessGame::loadWhenAskedFor(HeadlessGame::SPRITES | HeadlessGame::SAMPLES); }

 protected:
  ProfileData& profile() { return global->profiles.getCurrentProfile(); }
  // The texts of a screen's labels, in child order.
  static std::vector<std::string> labelTexts(Context* c) {
    std::vector<std::string> texts;
    for (KezBase* k = c->firstKezChild(); k; k = k->nextKezSibling())
      if (auto* label = dynamic_cast<TextLabel*>(k)) texts.push_back(label->text);
    return texts;
  }
  // Where a world point lands as `camera` draws it: x and y from -1 at the
  // view's left and bottom edges to 1 at its right and top edges.
  static Vector3 onScreen(Camera& camera, const Vector3& world) {
    GraphicsDevice& device = *kez->pKezGraphics->dxDevice;
    camera.render();
    Vector3 on;
    transformCoord(on, world,
                   matrixMultiply(device.getTransform(D3DTRANSFORMSTATE_VIEW),
                                  device.getTransform(D3DTRANSFORMSTATE_PROJECTION)));
    return on;
  }
  // Lit pixels in the box of half sizes (w, h) around (x, y).
  static int litAround(const Picture& p, int x, int y, int w, int h) {
    int n = 0;
    for (int dy = -h; dy <= h; ++dy)
      for (int dx = -w; dx <= w; ++dx) n += (p.at(x + dx, y + dy) & 0xFFFFFF) != 0;
    return n;
  }
  // Pixels in the box around (x, y) whose red is at least `red` (the menu's
  // light text colours stand out of its blue panels by it).
  static int redAround(const Picture& p, int x, int y, int w, int h, uint32_t red) {
    int n = 0;
    for (int dy = -h; dy <= h; ++dy)
      for (int dx = -w; dx <= w; ++dx) n += ((p.at(x + dx, y + dy) >> 16) & 0xFF) >= red;
    return n;
  }
  // A left press at (x, y), with the pointer there a frame before.
  void clickAt(float x, float y) {
    pointAt(x, y);
    game.runFrames(1);
    clickNext();
    game.runFrames(2);
  }
  // A key pressed in the next frame, and two frames run.
  void press(int keyCode) {
    pressNext(keyCode);
    game.runFrames(2);
  }
  // A key pressed with Shift held (a page's hotkey) in the next frame, and
  // three frames run.
  void pressShifted(int keyCode) {
    pressShiftedNext(keyCode);
    game.runFrames(3);
  }
  // Every log line's message (after the time column), in order.
  const std::vector<std::string>& logMessages() const {
    return game.logMessages();
  }
  // The messages that contain `part`, in order.
  std::vector<std::string> logLinesWith(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& m : logMessages())
      if (m.find(part) != std::string::npos) found.push_back(m);
    return found;
  }
  // True when the log holds these messages in this order, others between
  // them, from the `from`-th message on.
  bool logHasInOrder(const std::vector<std::string>& lines, size_t from = 0) const {
    const std::vector<std::string>& messages = logMessages();
    size_t next = 0;
    for (size_t i = from; i < messages.size() && next < lines.size(); ++i)
      if (messages[i] == lines[next]) ++next;
    if (next < lines.size()) ADD_FAILURE() << "not in the log in order: " << lines[next];
    return next == lines.size();
  }

  Context backdrop;
};
