#pragma once
// The project's stand-in for the web server: a small HTTP/1.1 server on
// 127.0.0.1 at a port of the system's choosing, on a thread of its own. It
// keeps every request it receives as raw bytes and answers each one by the
// current reply: a status with a body, after a delay, only once the test
// releases it (a gate), not at all (silence: the connection stays open until
// the client gives up), or a large body.
// Each connection on a thread of its own, one request per connection.
//
//   WebStandIn web;
//   web.setReply({200, "127.0.0.1:27900"});
//   ScopedEnv env("QMXDEMO_WEB_SERVER", web.host().c_str());
//   ...
//   ASSERT_TRUE(web.waitForRequests(1, 5.0));
//   web.requests()[0].header("Content-Length")
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WebStandIn {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    // Seconds to wait before answering (real time; cut short when the client
    // closes the connection).
    double delay = 0.0;
    // Never answer; the connection is closed when the client closes it or
    // the stand-in stops.
    bool silent = false;
    // No Content-Length: the body ends where the connection closes.
    bool noLength = false;
    // Answer only once release() was called (after `delay`, if any): the
    // test decides when the reply comes, however fast or slow the machine.
    bool gated = false;
  };

  struct Request {
    std::string raw;  // the whole request as received
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
    std::string body;
    // The first header of that name (any case); "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
  };

  // Binds and starts at once; throws std::runtime_error when it cannot.
  WebStandIn();
  // Stops the thread, closing any open connection.
  ~WebStandIn();
  WebStandIn(const WebStandIn&) = delete;
  WebStandIn& operator=(const WebStandIn&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:PORT", the form QMXDEMO_WEB_SERVER takes.
  std::string host() const;

  // Also closes the gate of gated replies.
  void setReply(const Reply& reply);
  std::vector<Request> requests() const;
  // True once `count` requests have arrived; false after `seconds`.
  bool waitForRequests(size_t count, double seconds) const;

  // Opens the gate of gated replies: those waiting answer now, later ones at
  // once, until setReply closes it again.
  void release();

  // When set, each request is also written to DIR/request-N.bin (N from 1).
  void saveRequestsTo(const std::string& dir);

  // Parses one raw request; false when it is not complete yet.
  static bool parse(const std::string& raw, Request& out);

 private:
  void serve();
  void handle(int client);
  enum class Wait { Stopped, Closed, TimedOut, Released };
  // Waits up to `seconds` (negative: for ever) for the client to close or
  // the stand-in to stop and, when `gate` is set, for release().
  Wait waitClosedOrStopped(int client, double seconds, bool gate = false);

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int gate_[2] = {-1, -1};  // readable once released
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> connections_;  // only the server thread adds
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  Reply reply_;
  std::vector<Request> requests_;
  std::string saveDir_;
};
