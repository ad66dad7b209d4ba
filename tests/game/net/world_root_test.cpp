// The server's world root comes from the maker the game installs: the server
// registers it as id 1 under itself and starts it; with no maker the
// server holds no world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/Server.h"
#include "game/net/WorldRoot.h"
#include "support/ScopedValue.h"

namespace {
struct RecordingRoot : WorldRoot {
  void start() override { calls.push_back(objectUID == 1 ? "start as 1" : "start"); }
  void server_playerConnected(Node*) override { calls.push_back("connected"); }
  void server_playerDisconnected(Node*) override { calls.push_back("disconnected"); }
  void destroyObject(KezBase*) override { calls.push_back("destroy"); }
  void addSystemMessage(const std::string& text, bool) override { calls.push_back("message " + text); }
  bool hasGameEnded() const override { return false; }
  static inline std::vector<std::string> calls;
};
}  // namespace

TEST(WorldRootMaker, TheServerRegistersAndStartsTheRootItIsGiven) {
  RecordingRoot::calls.clear();
  ScopedValue maker(WorldRoot::make, []() -> WorldRoot* { return new RecordingRoot(); });
  Server server(NetRole::GAME_LOCAL, 1);
  // The recording root is no registered class: announced to nobody, as a
  // registration inside code every machine runs.
  server.bExecutesOnClient = 1;
  server.start();
  ASSERT_NE(server.getWorldRoot(), nullptr);
  EXPECT_NE(dynamic_cast<RecordingRoot*>(server.getWorldRoot()), nullptr);
  EXPECT_EQ(server.lookupObject(1), server.getWorldRoot());
  EXPECT_EQ(server.getWorldRoot()->kezParent(), &server);
  EXPECT_EQ(RecordingRoot::calls, (std::vector<std::string>{"start as 1"}));
}

TEST(WorldRootMaker, WithoutAMakerTheServerHoldsNoWorld) {
  ScopedValue maker(WorldRoot::make, nullptr);
  Server server(NetRole::GAME_LOCAL, 1);
  server.start();
  EXPECT_EQ(server.getWorldRoot(), nullptr);
  EXPECT_EQ(server.objectCount(), 0u);
}

TEST(WorldRootMaker, AGameTakesFourPlayersAtMost) {
  Server many(NetRole::GAME_LAN, 9);
  EXPECT_EQ(many.maxNodes, 4);
  Server none(NetRole::GAME_LAN, 0);
  EXPECT_EQ(none.maxNodes, 1);
}
