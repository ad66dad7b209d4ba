#pragma once
// The program on the harness with the menu resources loaded and the English
// texts, and one plain screen on top to which a test appends widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/MemoryImageFile.h"
#include "game/core/Global.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"
#include "support/StandInResources.h"

// A saved picture, read back; pixels addressed in view units (origin at the
// centre, y up) at an 800 x 600 view.
struct Picture {
  explicit Picture(const std::string& path) {
    std::string bytes = readWholeFile(path);
    MemoryImageFile::Failure failure;
    ok = MemoryImageFile::decode(MemoryImageFile::formatOf(path), reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size(), image, failure);
  }
  // ARGB of the pixel whose centre is nearest (x, y); 0 outside the picture.
  uint32_t at(int x, int y) const {
    int column = x + image.width / 2, row = image.height / 2 - y;
    if (!ok || column < 0 || row < 0 || column >= image.width || row >= image.height) return 0;
    return image.pixels[size_t(row) * size_t(image.width) + size_t(column)] | 0xFF000000u;
  }
  bool ok = false;
  MemoryImageFile::Decoded image;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.start();
    loadMenuResources();
    // Deleted by the stack when it finishes or the program ends, else by the
    // test's end while the engine still runs.
    screen = new Context();
    screen->bDeleteWhenFinished = 1;
    screen->clearColour = 0xFF000000;
    game.screens()->push(screen);
    // The devices are acquired in the first frame.
    game.runFrames(1);
  }

  // Puts the pointer at (x, y) in view units (origin at the centre, y up)
  // from the next frame on.
  void pointAt(float x, float y) { game.pointerAt(game.frame(), x, y); }
  // A left click in the next frame (down in it, up in the one after).
  void clickNext() { game.mouseClick(game.frame(), 0); }
  void pressNext(int keyCode) { game.keyPress(game.frame(), keyCode); }
  // The key with Shift held, both going down in the next frame (the way page
  // hotkeys, which are capitals, are typed).
  void pressShiftedNext(int keyCode) {
    game.keyDown(game.frame(), InputCodes::DIK_LSHIFT);
    game.keyPress(game.frame(), keyCode);
    game.keyUp(game.frame() + 2, InputCodes::DIK_LSHIFT);
  }
  // Number of "mouseClick" sounds started so far.
  int clickSounds() const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == "mouseClick";
    return n;
  }
  // Saves the next frame's picture in the user data folder and returns its
  // path. With QMX_KEEP_PICTURES naming a folder, the pictures are copied
  // there when the test ends, for a person to look at.
  std::string shotNext(const std::string& name) {
    std::string path = game.userFile(name);
    game.screenshotAt(game.frame(), path);
    pictures.push_back(path);
    return path;
  }
  void TearDown() override {
    if (global && !game.closed())
      for (BasicLink* s = game.screens()->firstChild; s; s = s->next)
        if (s == screen) {
          game.screens()->remove(screen);
          delete screen;
          break;
        }
    screen = nullptr;
    keepPicturesIfAsked(pictures);
  }

  GameHarness game;
  Context* screen = nullptr;
  std::vector<std::string> pictures;
};
