/*
 * Runs a loopback HTTP server: the constructor binds a port of the system's choosing and starts
 * serve on a thread, which accepts connections and runs handle for each on a thread of its own.
 * handle reads until parse sees a whole request, records it under mutex_ together with a copy of
 * the current reply, wakes waitForRequests, and then answers or waits as that reply says. Two
 * pipes carry signals: a byte on wake_ ends every poll loop when the object is destroyed, and
 * bytes on gate_ release gated replies until setReply drains them.
 */
#include "support/WebStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other status gets the generic reason "Status".
    default: return "Status";
  }
}

void sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE in the test process; the rest
    // of the bytes are then dropped.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away
    sent += size_t(n);
  }
}

}  // namespace

std::string WebStandIn::Request::header(const std::string& name) const {
  // The search runs in the order the headers were sent, so with duplicates the first one wins.
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return "";
}

bool WebStandIn::Request::hasHeader(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

bool WebStandIn::parse(const std::string& raw, Request& out) {
  size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  Request r;
  r.raw = raw;
  size_t lineEnd = raw.find("\r\n");
  std::string first = raw.substr(0, lineEnd);
  // The request line is split at its first two spaces: "POST /up HTTP/1.1" gives method "POST" and
  // target "/up".
  size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  r.method = first.substr(0, sp1);
  r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  for (size_t pos = lineEnd + 2; pos < end;) {
    size_t e = raw.find("\r\n", pos);
    std::string line = raw.substr(pos, e - pos);
    size_t colon = line.find(':');
    // Header lines without a colon are dropped.
    if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    pos = e + 2;
  }
  size_t length = 0;
  // Without Content-Length the body is empty; a value that is not a number also gives 0.
  if (r.hasHeader("Content-Length")) length = size_t(std::strtoull(r.header("Content-Length").c_str(), nullptr, 10));
  // With the head ending at end=100 and Content-Length 20, at least 124 bytes are needed; anything
  // shorter waits for more data.
  if (raw.size() < end + 4 + length) return false;
  r.body = raw.substr(end + 4, length);
  out = std::move(r);
  return true;
}

WebStandIn::WebStandIn() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("web stand-in: no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0 ||
      ::pipe2(gate_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listener_);
    // Ends still at -1 are skipped, because a pipe2 that failed never set them.
    for (int fd : {wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
    throw std::runtime_error("web stand-in: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { serve(); });
}

WebStandIn::~WebStandIn() {
  // The pipe stays readable: every connection's wait sees it too.
  char c = 'x';
  (void)!::write(wake_[1], &c, 1);
  // Only the server thread adds to connections_, so after it joins, nothing grows the list while
  // it is walked.
  thread_.join();
  // Each connection's poll also watches wake_, so silent and gated ones return and can be joined.
  for (std::thread& t : connections_) t.join();
  ::close(listener_);
  for (int fd : {wake_[0], wake_[1], gate_[0], gate_[1]}) ::close(fd);
}

std::string WebStandIn::host() const { return "127.0.0.1:" + std::to_string(port_); }

void WebStandIn::setReply(const Reply& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = reply;
  char sink[64];
  // gate_ is non-blocking, so this loop ends when the pipe is empty and the gate is closed again.
  while (::read(gate_[0], sink, sizeof sink) > 0) {
  }
}

std::vector<WebStandIn::Request> WebStandIn::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool WebStandIn::waitForRequests(size_t count, double seconds) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

void WebStandIn::release() {
  // Only setReply reads it: the pipe stays readable for every gated reply.
  char c = 'r';
  (void)!::write(gate_[1], &c, 1);
}

void WebStandIn::saveRequestsTo(const std::string& dir) {
  std::lock_guard<std::mutex> lock(mutex_);
  saveDir_ = dir;
}

void WebStandIn::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // A stop is checked before accepting, so connections still pending are never handled.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    connections_.emplace_back([this, client] {
      handle(client);
      ::close(client);
    });
  }
}

WebStandIn::Wait WebStandIn::waitClosedOrStopped(int client, double seconds, bool gate) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds < 0 ? 0 : seconds);
  for (;;) {
    int timeout = -1;
    if (seconds >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Wait::TimedOut;
      timeout = int(left.count());
    }
    // poll ignores a negative descriptor, so without `gate` only the client and wake_ are watched.
    pollfd fds[3] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}, {gate ? gate_[0] : -1, POLLIN, 0}};
    if (::poll(fds, 3, timeout) < 0) continue;
    if (fds[1].revents) return Wait::Stopped;
    if (fds[2].revents) return Wait::Released;
    if (fds[0].revents) {
      char sink[4096];
      // Data the client sends meanwhile is read and thrown away; only end of stream or an error
      // counts as closed.
      if (::recv(client, sink, sizeof sink, 0) <= 0) return Wait::Closed;
    }
  }
}

void WebStandIn::handle(int client) {
  std::string raw;
  Request request;
  for (;;) {
    pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Ten seconds without data, a poll error or a stop ends the connection with nothing recorded.
    if (::poll(fds, 2, 10000) <= 0 || fds[1].revents) return;
    char buffer[65536];
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    raw.append(buffer, size_t(n));
    // parse runs again over everything received so far after each read.
    if (parse(raw, request)) break;
  }
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    reply = reply_;
    if (!saveDir_.empty()) {
      // N is the count including this request, so the first one is written to request-1.bin.
      std::ofstream out(saveDir_ + "/request-" + std::to_string(requests_.size()) + ".bin", std::ios::binary);
      out.write(raw.data(), std::streamsize(raw.size()));
    }
  }
  arrived_.notify_all();
  if (reply.silent) {
    waitClosedOrStopped(client, -1.0);
    return;
  }
  // The client may give up meanwhile; then there is no one to answer.
  if (reply.delay > 0.0 && waitClosedOrStopped(client, reply.delay) != Wait::TimedOut) return;
  if (reply.gated && waitClosedOrStopped(client, -1.0, true) != Wait::Released) return;
  // Status 404 with body "x" gives "HTTP/1.1 404 Not Found" and "Content-Length: 1".
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                     "\r\nContent-Type: text/plain\r\n" +
                     (reply.noLength ? std::string() : "Content-Length: " + std::to_string(reply.body.size()) + "\r\n") +
                     "Connection: close\r\n\r\n";
  sendAll(client, head + reply.body);
}
