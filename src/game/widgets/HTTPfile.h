#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezBase.h"

// One HTTP request to the web server, run on a worker thread of its own; the
// screen that made it polls getStatus once per frame and reads the outcome.
//
// With a fields node (a KezBase whose children are UploadFields) the request
// is a POST of one multipart/form-data body built here byte for byte; without
// one it is a GET with no body and no headers of ours. Redirects are not
// followed. The request is bounded: a connection time-out, a time-out for the
// whole request and a cap on the size of the reply.
//
// The worker shares its state with this object through a reference count:
// deleting the object (or its screen) while the request runs is safe, the
// worker then finishes into state that only it still holds. The worker reads
// nothing of the game: the failure text of a status code is copied from the
// text table when the request is built. The process's end stops running
// workers before the network library's own clean-up runs.
//
// Never put into the object tree: the screen holds it by pointer.
class HTTPfile : public KezBase {
 public:
  enum Status : int32_t { NOTHING = 0, RUNNING = 1, FAILED = 2, SUCCEEDED = 3 };

  static constexpr double DEFAULT_CONNECT_TIMEOUT = 10.0;
  static constexpr double DEFAULT_TOTAL_TIMEOUT = 30.0;
  // A reply longer than this is refused (status 2).
  static constexpr size_t MAX_REPLY_BYTES = 64 * 1024;
  // The error text of a library failure is cut to this many bytes.
  static constexpr size_t MAX_ERROR_TEXT = 1023;
  // The multipart boundary; each boundary line in the body has two more
  // hyphens in front of it.
  static constexpr const char* BOUNDARY = "---------------------------7d33992b80330";
  // The body's last line.
  static constexpr const char* CLOSING_LINE = "\r\n-----------------------------7d33992b80330--\r\n";

  // Builds the body from the fields' children (each field's partHeader is
  // filled in), then starts the worker: status 1 from here until the worker
  // stores its outcome. `host` is "name" or "name:port"; time-outs in seconds.
  HTTPfile(std::string host, std::string path, KezBase* fields,
           double connectTimeout = DEFAULT_CONNECT_TIMEOUT, double totalTimeout = DEFAULT_TOTAL_TIMEOUT);
  // Never waits for the worker.
  ~HTTPfile() override;

  // 1 while the request runs; 2 (failed) or 3 (succeeded, an HTTP status
  // 200-299) exactly once, after which errorText, replyText and replyLines
  // hold the outcome; 0 before the start and after the outcome was reported.
  int32_t getStatus();

  // A reply's lines without their ends: a line ends at CR LF, LF or CR, and
  // a last line without an end counts too.
  static std::vector<std::string> splitReplyLines(const std::string& reply);

  // Requests whose worker has not finished yet, in the whole process.
  static int runningRequests();

  // The web server's host: QMXDEMO_WEB_SERVER ("host" or "host:port") when
  // set and not empty, else "localhost".
  static std::string webServerHost();

  // The outcome, filled in by getStatus when it reports 2 or 3.
  std::string errorText;
  std::string replyText;  // the lines joined without separators
  std::vector<std::string> replyLines;

  const std::string host;
  const std::string path;
  const double connectTimeout;
  const double totalTimeout;
  // The whole request body; empty for a GET.
  const std::vector<uint8_t>& body() const;
  bool isPost() const;

  // What the worker and its owner share.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared;
};
