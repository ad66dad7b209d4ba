// A remote call runs on its sender with the arguments as they travel, so the
// sender and every receiver start from the same values.
#include <gtest/gtest.h>

#include "support/NetTestKit.h"
#include "support/ReplTestWorld.h"

namespace {

// Flag word 3: stores a 16-bit float and a short name on the target's x and value.
class WireValueRPC : public TargetedRPC<TestThing> {
  KEZ_DECLARE_CLASS(WireValueRPC)
 public:
  static constexpr int MAX_NAME = 4;
  WireValueRPC(TestThing* t = nullptr, float v = 0, std::string n = {}) : TargetedRPC(3, t), x(v), name(std::move(n)) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doFloat16(&x);
    p->doCString(&name, MAX_NAME);
  }
  void execute() override {
    target->x = x;
    target->value = int32_t(name.size());
    ++runs;
  }
  float x;
  std::string name;
  static inline int runs = 0;
};
KEZ_IMPLEMENT_CLASS(WireValueRPC, "~TestWireValue", RPC);

void callWireValue(TestThing* t, float x, const std::string& name) {
  WireValueRPC m(t, x, name);
  m.call();
  m.executeLocally();
}

}  // namespace

TEST(RpcWireValues, SenderRunsWithTheValuesItsReceiversGet) {
  ReplJoined j;
  ASSERT_NE(j.onClient, nullptr);
  const float travelled = Packet::halfToFloat(Packet::floatToHalf(200.3f));
  ASSERT_NE(travelled, 200.3f);
  withRole(j.h.server.get(), [&] { callWireValue(j.onServer, 200.3f, "abc"); });
  EXPECT_EQ(j.onServer->x, travelled);
  j.h.frames(2);
  EXPECT_EQ(j.onClient->x, travelled);
  EXPECT_EQ(j.onClient->value, 3);
  EXPECT_TRUE(j.h.allEqual());
}

TEST(RpcWireValues, CallsThatAreNotSentKeepTheirValues) {
  ReplJoined j;
  ASSERT_NE(j.onClient, nullptr);
  // Inside a call that every machine runs, each machine makes the nested call
  // itself: nothing travels and the values stay as computed.
  withRole(j.h.server.get(), [&] {
    j.h.server->bExecutesOnServer = j.h.server->bExecutesOnClient = 1;
    callWireValue(j.onServer, 200.3f, "abc");
    j.h.server->bExecutesOnServer = j.h.server->bExecutesOnClient = 0;
  });
  EXPECT_EQ(j.onServer->x, 200.3f);
}

TEST(RpcWireValues, ACallItsReceiversWouldRefuseDoesNotRunOnTheSenderEither) {
  ReplJoined j;
  ASSERT_NE(j.onClient, nullptr);
  NetLogCapture log;
  WireValueRPC::runs = 0;
  withRole(j.h.server.get(), [&] { callWireValue(j.onServer, 1.0f, "too long"); });
  j.h.frames(2);
  EXPECT_EQ(WireValueRPC::runs, 0);
  EXPECT_EQ(j.onServer->value, 0);
  EXPECT_EQ(j.onClient->value, 0);
  EXPECT_TRUE(log.contains("Not running '~TestWireValue': its receivers would refuse it."));
}
