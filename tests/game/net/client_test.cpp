/*
 * Tests how a Client shows its texts. Each test swaps the MessageLines maker with ScopedValue for
 * its own scope, builds a Client, and reads back what the made lines received. RecordedLines keeps
 * every added text in order and hands that list back as its shown lines, so a test can compare the
 * whole sequence at once.
 */
#include "game/net/Client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/KezBase.h"
#include "game/net/MessageLines.h"
#include "support/ScopedValue.h"

namespace {
// Both a KezBase and MessageLines, so object() can return itself and the first test can check
// where the client parented it.
struct RecordedLines : KezBase, MessageLines {
  void addMessage(const std::string& text) override { got.push_back(text); }
  const std::vector<std::string>& shownLines() const override { return got; }
  KezBase* object() override { return this; }
  std::vector<std::string> got;
};
}  // namespace

TEST(ClientLines, AClientShowsItsMessagesThroughTheLinesItIsGiven) {
  ScopedValue maker(MessageLines::make, []() -> MessageLines* { return new RecordedLines(); });
  Client client(NetRole::GAME_LOCAL);
  ASSERT_NE(client.messageLines, nullptr);
  EXPECT_EQ(client.messageLines->object()->kezParent(), client.messageLayer);
  client.addMessage("Connection failed.");
  client.addMessage("second");
  EXPECT_EQ(client.messageLines->shownLines(), (std::vector<std::string>{"Connection failed.", "second"}));
}

TEST(ClientLines, WithoutAMakerAClientKeepsNoLinesAndDropsItsMessages) {
  ScopedValue maker(MessageLines::make, nullptr);
  Client client(NetRole::GAME_LOCAL);
  EXPECT_EQ(client.messageLines, nullptr);
  ASSERT_NE(client.messageLayer, nullptr);
  EXPECT_EQ(client.messageLayer->firstKezChild(), nullptr);
  client.addMessage("nobody sees this");
  // Nothing to check: with no lines to show them, these calls need only run without a crash.
  client.reportFailure("nor this");
}

TEST(ClientLines, AFailureRepeatedByEveryRequestShowsOneLine) {
  ScopedValue maker(MessageLines::make, []() -> MessageLines* { return new RecordedLines(); });
  Client client(NetRole::GAME_LAN);
  for (int i = 0; i < 3; ++i) client.reportFailure("Server is full.");
  client.reportFailure("Incompatible game.");
  client.reportFailure("Server is full.");
  // Three equal reports in a row give one line, yet the same text after a different one shows
  // again: only a repeat of the line just before is dropped.
  EXPECT_EQ(client.messageLines->shownLines(),
            (std::vector<std::string>{"Server is full.", "Incompatible game.", "Server is full."}));
}
