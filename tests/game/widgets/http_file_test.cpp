#include "game/widgets/HTTPfile.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/widgets/UploadField.h"
#include "support/TempDir.h"
#include "support/WebStandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

// The worker runs on a thread of its own: poll as a screen does, with a cap.
// Every request ends by itself (its own time-outs are 30 s at the most), so
// the caps are far above that: they only end a wait on a request that hangs,
// never one that a loaded machine runs slowly.
constexpr double WAIT_LIMIT = 120.0;

int32_t outcome(HTTPfile& request, double seconds = WAIT_LIMIT) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int32_t s = request.getStatus();
    if (s != HTTPfile::RUNNING || Clock::now() > until) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool workersDone(double seconds = WAIT_LIMIT) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (HTTPfile::runningRequests() != 0) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A loopback port on which nothing listens.
int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

const std::string PART = "\r\n-----------------------------7d33992b80330\r\nContent-Disposition: form-data; name=";
const std::string CLOSING = "\r\n-----------------------------7d33992b80330--\r\n";
const std::string OCTETS = "\r\nContent-Type: application/octet-stream";

class HttpFileTest : public ::testing::Test {
 protected:
  // The tests talk to the stand-in only, never through a proxy.
  ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
  WebStandIn web;
};

struct Field {
  std::string name, fileName, data;
};

struct BodyCase {
  const char* label;
  bool node;  // false: no fields node at all
  std::vector<Field> fields;
  std::string expected;
  size_t expectedSize;
};

std::string hstRecord() {
  std::string r(932, '\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = char(i * 7 + 1);
  return r;
}

TEST_F(HttpFileTest, BodiesAreByteExactAndArriveAsSent) {
  const std::string hst = hstRecord();
  const std::vector<BodyCase> cases = {
      {"no fields node: a GET", false, {}, "", 0},
      {"an empty node: the closing line alone", true, {}, CLOSING, 48},
      {"the connection test",
       true,
       {{"gameName", "", "Qmxdemo"}, {"gameVersion", "", "3.51"}},
       PART + "\"gameName\"\r\n\r\nQmxdemo" + PART + "\"gameVersion\"\r\n\r\n3.51" + CLOSING,
       256},
      {"the configuration record as a file",
       true,
       {{"HSTfile", "Qmxdemo.hst", hst}},
       PART + "\"HSTfile\"; filename=\"Qmxdemo.hst\"" + OCTETS + "\r\n\r\n" + hst + CLOSING,
       1140},
      {"zero-length fields: the header and no data",
       true,
       {{"empty", "", ""}, {"nothing", "none.bin", ""}, {"after", "", "x"}},
       PART + "\"empty\"\r\n\r\n" + PART + "\"nothing\"; filename=\"none.bin\"" + OCTETS + "\r\n\r\n" + PART +
           "\"after\"\r\n\r\nx" + CLOSING,
       (89 + 5) + (89 + 7 + 53 + 8) + (89 + 5 + 1) + 48},
  };
  web.setReply({200, "thanks"});
  size_t seen = 0;
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.expected.size(), c.expectedSize);
    auto node = std::make_unique<KezBase>();
    for (const Field& f : c.fields)
      node->append(new UploadField(f.name, f.fileName, f.data.data(), uint32_t(f.data.size())));
    auto request = std::make_unique<HTTPfile>(web.host(), "/qmx/nettest.php", c.node ? node.get() : nullptr);
    // The body is a copy: the fields may go at once.
    std::vector<std::string> headers;
    for (KezBase* k = node->firstKezChild(); k; k = k->nextKezSibling())
      headers.push_back(static_cast<UploadField*>(k)->partHeader);
    node.reset();
    EXPECT_EQ(request->isPost(), c.node);
    EXPECT_EQ(bytes(request->body()), c.expected);
    for (size_t i = 0; i < headers.size(); ++i)
      EXPECT_EQ(headers[i].size(), 89 + c.fields[i].name.size() +
                                       (c.fields[i].fileName.empty() ? 0 : 53 + c.fields[i].fileName.size()));
    ASSERT_EQ(outcome(*request), HTTPfile::SUCCEEDED);
    ASSERT_TRUE(web.waitForRequests(++seen, WAIT_LIMIT));
    WebStandIn::Request got = web.requests().back();
    EXPECT_EQ(got.method, c.node ? "POST" : "GET");
    EXPECT_EQ(got.target, "/qmx/nettest.php");
    EXPECT_EQ(got.body, c.expected);
    if (!c.node) {
      // No headers of ours and no body.
      for (const char* h : {"Content-Type", "Pragma", "Content-Length", "Expect"})
        EXPECT_FALSE(got.hasHeader(h)) << h;
    }
  }
}

TEST_F(HttpFileTest, APostCarriesItsThreeHeadersAContentLengthAndNoExpect) {
  // Large enough that the library would otherwise ask for "100-continue".
  std::string big(200000, 'z');
  KezBase node;
  node.append(new UploadField("crashLog", "/tmp/crash.Qmxdemo.log", big.data(), uint32_t(big.size())));
  HTTPfile request(web.host(), "/qmx/crashreport.php", &node);
  ASSERT_EQ(outcome(request), HTTPfile::SUCCEEDED);
  ASSERT_TRUE(web.waitForRequests(1, WAIT_LIMIT));
  WebStandIn::Request got = web.requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.header("Accept"), "*/*");
  EXPECT_EQ(got.header("Content-Type"), "multipart/form-data; boundary=---------------------------7d33992b80330");
  EXPECT_EQ(got.header("Pragma"), "no-cache");
  EXPECT_EQ(got.header("Content-Length"), std::to_string(request.body().size()));
  EXPECT_FALSE(got.hasHeader("Expect"));
  EXPECT_FALSE(got.hasHeader("User-Agent"));
  EXPECT_EQ(got.body, bytes(request.body()));
}

TEST_F(HttpFileTest, SuccessIsReportedOnceWithTheReplyLines) {
  web.setReply({200, "127.0.0.1:27900"});
  HTTPfile request(web.host(), "/qmx/nettest.php", nullptr);
  EXPECT_EQ(outcome(request), HTTPfile::SUCCEEDED);
  EXPECT_EQ(request.getStatus(), HTTPfile::NOTHING);
  EXPECT_EQ(request.getStatus(), HTTPfile::NOTHING);
  EXPECT_EQ(request.replyLines, std::vector<std::string>{"127.0.0.1:27900"});
  EXPECT_EQ(request.replyText, "127.0.0.1:27900");
  EXPECT_EQ(request.errorText, "");
}

TEST_F(HttpFileTest, ReplyLinesEndAtCrLfLfOrCr) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {std::string(65536, 'k'), {std::string(65536, 'k')}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb\n\n", {"a", "", "b", ""}},
      {"\n\rx", {"", "", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    web.setReply({200, c.body});
    HTTPfile request(web.host(), "/qmx/nettest.php", nullptr);
    ASSERT_EQ(outcome(request), HTTPfile::SUCCEEDED);
    EXPECT_EQ(request.replyLines, c.lines);
    std::string joined;
    for (const std::string& l : c.lines) joined += l;
    EXPECT_EQ(request.replyText, joined);
  }
}

TEST_F(HttpFileTest, FailuresEndInStatusTwoWithAClearText) {
  struct Case {
    const char* label;
    WebStandIn::Reply reply;
    bool closedPort;
    std::string text;  // expected text, or a part of it when `contains`
    bool contains;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"404 keeps the page's lines", {404, "No such page\r\nSorry"}, false, "Failed with status code: 404", false,
       {"No such page", "Sorry"}},
      {"a redirect is not followed", {302, "Moved"}, false, "Failed with status code: 302", false, {"Moved"}},
      {"500", {500, ""}, false, "Failed with status code: 500", false, {}},
      {"a closed port", {}, true, "onnect", true, {}},
      {"a reply above 64 KiB", {200, std::string(100 * 1024, 'y')}, false,
       "The server's reply is larger than 65536 bytes.", false, {}},
      {"the same without a length", {200, std::string(100 * 1024, 'y'), 0.0, false, true}, false,
       "The server's reply is larger than 65536 bytes.", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    web.setReply(c.reply);
    std::string host = c.closedPort ? "127.0.0.1:" + std::to_string(closedPort()) : web.host();
    HTTPfile request(host, "/qmx/nettest.php", nullptr);
    ASSERT_EQ(outcome(request), HTTPfile::FAILED);
    if (c.contains) EXPECT_NE(request.errorText.find(c.text), std::string::npos) << request.errorText;
    else EXPECT_EQ(request.errorText, c.text);
    EXPECT_LE(request.errorText.size(), HTTPfile::MAX_ERROR_TEXT);
    EXPECT_EQ(request.replyLines, c.lines);
    EXPECT_EQ(request.getStatus(), HTTPfile::NOTHING);
  }
}

TEST_F(HttpFileTest, TimeOutsHaveTheirDefaultsAndEndASilentOrLateServer) {
  struct Case {
    const char* label;
    double connect, total;  // <0: the default
    double expectConnect, expectTotal;
  };
  const std::vector<Case> cases = {
      {"defaults", -1, -1, 10.0, 30.0},
      {"short, as the tests use", 0.5, 1.0, 0.5, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    web.setReply({200, "late", 0.0, true});
    std::unique_ptr<HTTPfile> r =
        c.connect < 0 ? std::make_unique<HTTPfile>(web.host(), "/x", nullptr)
                      : std::make_unique<HTTPfile>(web.host(), "/x", nullptr, c.connect, c.total);
    EXPECT_EQ(r->connectTimeout, c.expectConnect);
    EXPECT_EQ(r->totalTimeout, c.expectTotal);
    if (c.connect < 0) {
      r.reset();  // a silent server and the default time-out: not waited for here
      continue;
    }
    // A silent server and one that answers after the time-out both fail
    // with the library's time-out text, before the default time-out of the
    // whole request could have ended it: the short one was in force.
    WebStandIn::Reply late{200, "late"};
    late.gated = true;  // released once the client has given up
    for (WebStandIn::Reply reply : {WebStandIn::Reply{200, "late", 0.0, true}, late}) {
      web.setReply(reply);
      auto start = Clock::now();
      HTTPfile request(web.host(), "/qmx/nettest.php", nullptr, c.connect, c.total);
      ASSERT_EQ(outcome(request), HTTPfile::FAILED);
      web.release();
      EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), cases.front().expectTotal);
      EXPECT_NE(request.errorText.find("timed out"), std::string::npos) << request.errorText;
    }
  }
}

TEST_F(HttpFileTest, DeletingTheRequestWhileItRunsLeavesTheWorkerItsOwnState) {
  ASSERT_TRUE(workersDone());
  web.setReply({200, "", 0.0, true});
  {
    std::string data = "Qmxdemo";
    KezBase node;
    node.append(new UploadField("gameName", "", data.data(), uint32_t(data.size())));
    auto* request = new HTTPfile(web.host(), "/qmx/nettest.php", &node, 0.5, 1.0);
    ASSERT_TRUE(web.waitForRequests(1, WAIT_LIMIT));
    EXPECT_EQ(request->getStatus(), HTTPfile::RUNNING);
    EXPECT_EQ(HTTPfile::runningRequests(), 1);
    delete request;
  }
  // The worker times out and writes its outcome into the state it still
  // holds (the sanitizer build sees any write to freed memory).
  EXPECT_TRUE(workersDone());
}

TEST(HttpFileDeathTest, TheProcessEndsCleanlyWhileARequestRuns) {
  // The end of the process stops the worker before the network library's
  // own clean-up; the request was left running on a silent server. Its
  // owner, a screen still open, is held to the end and goes with the
  // process's statics, so the leak checker finds nothing left.
  EXPECT_EXIT(
      {
        ScopedEnv noProxy("no_proxy", "127.0.0.1");
        WebStandIn web;
        web.setReply({200, "", 0.0, true});
        static std::unique_ptr<HTTPfile> stillOpen;
        stillOpen = std::make_unique<HTTPfile>(web.host(), "/qmx/nettest.php", nullptr);
        web.waitForRequests(1, WAIT_LIMIT);
        std::exit(HTTPfile::runningRequests() == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HttpFileHost, TheWebServerComesFromTheEnvironmentElseLocalhost) {
  struct Case {
    const char* value;
    const char* host;
  };
  for (const Case& c : {Case{nullptr, "localhost"}, Case{"", "localhost"}, Case{"example.org", "example.org"},
                        Case{"127.0.0.1:8080", "127.0.0.1:8080"}}) {
    ScopedEnv env("QMXDEMO_WEB_SERVER", c.value);
    EXPECT_EQ(HTTPfile::webServerHost(), c.host);
  }
}

}  // namespace
