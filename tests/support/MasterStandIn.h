#pragma once
// The project's stand-in for the master server: UDP on 127.0.0.1 at a port of
// the system's choosing. It decodes every datagram it receives into one line
// (kept in order), answers registrations by its mode and pairs two
// registrants of equal keyword and friends flag (the first one hosts). It
// works only when pumped, so a test on a driven clock decides exactly when
// replies go out:
//
//   MasterStandIn master;                    // mode Registered, interval 30 s
//   global->configuration.masterServer = master.address();
//   game.runUntil([&] { master.pump(); return ...; }, 400);
//   master.lines()[0]  // "heartbeat from 127.0.0.1:40001 hosting=0 reply=1 ..."
//
// Lines:
//   heartbeat from A hosting=H reply=R doNotMatch=D friends=F language=L
//     name=N version=V location=X,Y,Z range=S players=P max=M keyword=K
//   goodbye from A
//   unknown from A: hex bytes
// and what it sends: "registered A interval=S", "error A: text",
// "match A host=H peer=B", "malformed A: hex bytes".
#include <cstdint>
#include <string>
#include <vector>

class MasterStandIn {
 public:
  enum class Mode { Registered, Error, Silence, Malformed };

  MasterStandIn();
  ~MasterStandIn();
  MasterStandIn(const MasterStandIn&) = delete;
  MasterStandIn& operator=(const MasterStandIn&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:port".
  std::string host() const;

  Mode mode = Mode::Registered;
  double interval = 30.0;             // of the registered reply
  std::string errorText = "Go away";  // of the error reply
  std::vector<uint8_t> malformed;     // the reply in Malformed mode
  bool pairing = true;

  // Handles every datagram waiting now; waits up to `waitSeconds` (real
  // time) for the first one. Returns how many were handled.
  int pump(double waitSeconds = 0.0);
  const std::vector<std::string>& lines() const { return lines_; }
  // Lines that begin with `prefix`.
  std::vector<std::string> linesWith(const std::string& prefix) const;
  // Sends raw bytes to an address ("a.b.c.d:port") from the stand-in's port.
  void sendTo(const std::string& address, const std::vector<uint8_t>& bytes);
  // Tells the program at `to` that it was matched with `peer` ("a.b.c.d:port"
  // both) and which of the two hosts, as a pairing does.
  void sendMatch(const std::string& to, const std::string& peer, bool toHosts);

  static std::string hex(const uint8_t* data, size_t n);

 private:
  struct Registrant {
    uint32_t ip;
    uint16_t port;
    std::string keyword;
    bool friends;
  };
  void handle(const uint8_t* data, size_t n, uint32_t ip, uint16_t port);
  void reply(uint32_t ip, uint16_t port, const std::vector<uint8_t>& bytes);
  static Registrant registrantAt(const std::string& address);
  void sendMatch(const Registrant& to, const Registrant& peer, bool isHost);
  void match(const Registrant& host, const Registrant& guest);

  int fd_ = -1;
  int port_ = 0;
  std::vector<std::string> lines_;
  std::vector<Registrant> waiting_;
};
