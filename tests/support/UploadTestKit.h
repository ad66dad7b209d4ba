#pragma once
// The upload pages on the harness against the web stand-in: the menu backdrop
// as after start-up, the stand-in as the web server, the forms the stand-in
// received taken apart, and no request's worker left behind at the end.
// Every page's Cancel stands at (-300, -250), Next and Finish at (300, -250).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ScreenTestKit.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MessageViewer.h"
#include "support/WebStandIn.h"

class UploadPageTest : public ScreenTest {
 protected:
  using Lines = std::vector<std::string>;

  // One part of a multipart body.
  struct Part {
    std::string name, fileName, content;
    bool hasFileName = false;
  };

  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"messageBeep", "starfield"});
    if (!global->menuBackground) global->menuBackground = new ContextMenuBackground();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (HTTPfile::runningRequests() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HTTPfile::runningRequests(), 0);
  }

  Context* top() { return game.screens()->getTop(); }
  Configuration& record() { return global->configuration; }

  template <class Page>
  Page* openPage(Page* page) {
    game.screens()->push(page);
    game.runFrames(2);
    return page;
  }
  // Frames pass (the worker in real time) until `viewer` holds `count` lines.
  bool waitForLines(MessageViewer* viewer, size_t count) {
    return game.runUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return viewer->lines.size() >= count;
        },
        20000);
  }

  static Lines plus(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // The parts of a body built with the program's boundary; fails the test on
  // a body of another shape.
  static std::vector<Part> parts(const std::string& body) {
    const std::string boundary = "\r\n-----------------------------7d33992b80330";
    std::vector<Part> found;
    size_t at = 0;
    while (true) {
      if (body.compare(at, boundary.size(), boundary) != 0) {
        ADD_FAILURE() << "no boundary at " << at;
        return found;
      }
      at += boundary.size();
      if (body.compare(at, 4, "--\r\n") == 0) {
        EXPECT_EQ(at + 4, body.size()) << "bytes after the closing line";
        return found;
      }
      const size_t headEnd = body.find("\r\n\r\n", at);
      const size_t next = body.find(boundary, headEnd == std::string::npos ? at : headEnd + 4);
      if (headEnd == std::string::npos || next == std::string::npos) {
        ADD_FAILURE() << "a part without its end";
        return found;
      }
      const std::string head = body.substr(at, headEnd - at);
      Part part;
      const std::string nameKey = "name=\"", fileKey = "; filename=\"";
      size_t n = head.find(nameKey);
      if (n != std::string::npos) part.name = head.substr(n + nameKey.size(), head.find('"', n + nameKey.size()) - n - nameKey.size());
      size_t f = head.find(fileKey);
      if (f != std::string::npos) {
        part.hasFileName = true;
        part.fileName = head.substr(f + fileKey.size(), head.find('"', f + fileKey.size()) - f - fileKey.size());
      }
      part.content = body.substr(headEnd + 4, next - headEnd - 4);
      found.push_back(part);
      at = next;
    }
  }
  static std::vector<std::string> names(const std::vector<Part>& ps) {
    std::vector<std::string> out;
    for (const Part& p : ps) out.push_back(p.name);
    return out;
  }

  ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
  WebStandIn web;
  ScopedEnv webServer{"QMXDEMO_WEB_SERVER", web.host().c_str()};
};
