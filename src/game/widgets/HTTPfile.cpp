/*
 * Runs one HTTP GET or multipart POST on a detached libcurl worker and hands its outcome to the
 * owner through a reference-counted Shared block. The constructor fills Shared, counts the worker
 * in the process-wide Workers tally and starts the thread. The thread runs Shared::run, stores the
 * outcome and then leaves the tally. The owner polls getStatus, which reports a finished outcome
 * once. At process end the Workers destructor raises a stop flag, and the progress hook turns that
 * flag into an aborted transfer.
 */
#include "game/widgets/HTTPfile.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/UploadField.h"

namespace {

// Text 25, for a run without a text table.
constexpr const char* STATUS_CODE_TEXT = "Failed with status code: %d";
constexpr int TEXT_STATUS_CODE = 25;

// Every worker of the process, so that the end of the process can stop them
// before the network library's own clean-up (registered by curl_global_init)
// runs under them: this object is made after that call, so it is destroyed
// before that clean-up.
class Workers {
 public:
  // The constructor calls this before the thread starts, so a worker counts as running from the
  // moment it exists.
  void enter() {
    std::lock_guard<std::mutex> lock(mutex);
    ++running;
  }
  // This is the last step of each worker, or of a failed thread start; the notification wakes a
  // waiting destructor.
  void leave() {
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    changed.notify_all();
  }
  bool stopping() const { return stop.load(std::memory_order_relaxed); }
  int count() {
    std::lock_guard<std::mutex> lock(mutex);
    return running;
  }
  // This runs at static destruction. It raises the stop flag, then waits at most 3 s for running
  // to reach 0; a worker still busy after that is not waited for.
  ~Workers() {
    stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex);
    // The transfer's progress hook sees the stop within about a second.
    changed.wait_for(lock, std::chrono::seconds(3), [this] { return running == 0; });
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  std::atomic<bool> stop{false};
};

Workers& workers() {
  static const bool initialised = (curl_global_init(CURL_GLOBAL_ALL), true);
  (void)initialised;
  static Workers all;
  return all;
}

}  // namespace

struct HTTPfile::Shared {
  // Set before the worker starts, constant afterwards.
  std::string url;
  std::vector<uint8_t> body;
  bool post = false;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  std::string statusCodeText;
  // Written by the worker before it stores the status (release), read by the
  // owner after it has seen 2 or 3 (acquire).
  std::string errorText;
  std::string replyText;
  std::vector<std::string> replyLines;
  std::string reply;
  bool replyTooLong = false;
  std::atomic<int32_t> status{NOTHING};

  void run();
  void finish(int32_t outcome) { status.store(outcome, std::memory_order_release); }
};

namespace {

// This is the libcurl write hook. Returning fewer bytes than offered aborts the transfer, so with
// 65,000 bytes held a 1,000-byte chunk (66,000 > 65,536) stops it with replyTooLong set.
size_t collectReply(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<HTTPfile::Shared*>(user);
  size_t n = size * count;
  if (s->reply.size() + n > HTTPfile::MAX_REPLY_BYTES) {
    s->replyTooLong = true;
    return 0;  // ends the transfer with a write error
  }
  s->reply.append(data, n);
  return n;
}

// A non-zero return aborts the transfer, which is how the stop reaches a worker blocked in
// curl_easy_perform.
int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return workers().stopping() ? 1 : 0; }

}  // namespace

// For example, "a CR LF b CR c LF LF d" gives a, b, c, an empty line and d; a text ending in a
// line end gets no empty last line.
std::vector<std::string> HTTPfile::splitReplyLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

namespace {

std::string cut(std::string text) {
  if (text.size() > HTTPfile::MAX_ERROR_TEXT) text.resize(HTTPfile::MAX_ERROR_TEXT);
  return text;
}

// Converts seconds to rounded milliseconds, so 2.5 gives 2500. Zero, negative or NaN seconds
// become 1 ms, since 0 would tell libcurl to wait without limit. Anything over a day is capped at
// 86,400,000.
long milliseconds(double seconds) {
  if (!(seconds > 0.0)) return 1;
  if (seconds > 86400.0) return 86400L * 1000L;
  return long(seconds * 1000.0 + 0.5);
}

}  // namespace

// Runs on the worker and touches only Shared. It sets up one easy handle, performs the transfer
// and frees the handle and headers. Then it writes errorText or the reply, and stores the status
// last.
void HTTPfile::Shared::run() {
  CURL* curl = curl_easy_init();
  if (!curl) {
    errorText = "The network library could not start the request.";
    finish(FAILED);
    return;
  }
  char libraryError[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signals on a worker thread
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MAX_REPLY_BYTES));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, libraryError);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  // libcurl only calls the transfer-info hook while progress reporting is on.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  if (post) {
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, (std::string("Content-Type: multipart/form-data; boundary=") + BOUNDARY).c_str());
    headers = curl_slist_append(headers, "Pragma: no-cache");
    // The library would otherwise ask for "100-continue" on larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl reads the body from this buffer without copying it; the buffer lives in Shared,
    // which the running worker keeps alive.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body.data()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  CURLcode result = curl_easy_perform(curl);
  long code = 0;
  if (result == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  if (result != CURLE_OK) {
    if (replyTooLong || result == CURLE_FILESIZE_EXCEEDED)
      errorText = Kez::format("The server's reply is larger than %zu bytes.", MAX_REPLY_BYTES);
    else
      errorText = cut(libraryError[0] ? libraryError : curl_easy_strerror(result));
    finish(FAILED);
    return;
  }
  replyLines = splitReplyLines(reply);
  for (const std::string& line : replyLines) replyText += line;
  if (code >= 200 && code <= 299) {
    finish(SUCCEEDED);
    return;
  }
  // A 404, for example, becomes the status-code text with 404 put into its %d.
  errorText = Kez::format(statusCodeText.c_str(), int(code));
  finish(FAILED);
}

// Sizes the body in a first pass over the fields and copies it in a second, then fills the rest of
// Shared. Every Shared field is written before the thread is created, so the thread reads them
// without a lock.
HTTPfile::HTTPfile(std::string host, std::string path, KezBase* fields, double connectTimeout, double totalTimeout)
    : host(std::move(host)),
      path(std::move(path)),
      connectTimeout(connectTimeout),
      totalTimeout(totalTimeout),
      shared(std::make_shared<Shared>()) {
  Shared& s = *shared;
  if (fields) {
    // The size is the closing line plus, for each UploadField, its part header and its length;
    // children of other types are skipped in both passes.
    size_t headerBufferSize = std::strlen(CLOSING_LINE);
    for (KezBase* k = fields->firstKezChild(); k; k = k->nextKezSibling()) {
      auto* field = dynamic_cast<UploadField*>(k);
      if (!field) continue;
      field->partHeader = std::string("\r\n--") + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" + field->name + "\"";
      if (!field->fileName.empty())
        field->partHeader += "; filename=\"" + field->fileName + "\"\r\nContent-Type: application/octet-stream";
      field->partHeader += "\r\n\r\n";
      headerBufferSize += field->partHeader.size() + field->length;
    }
    s.body.resize(headerBufferSize);
    size_t used = 0;
    auto put = [&](const void* bytes, size_t n) {
      // A write that would pass the buffer's end is skipped, but used still advances, so the
      // assertion below shows the mismatch.
      if (n && used + n <= s.body.size()) std::memcpy(s.body.data() + used, bytes, n);
      used += n;
    };
    for (KezBase* k = fields->firstKezChild(); k; k = k->nextKezSibling()) {
      auto* field = dynamic_cast<UploadField*>(k);
      if (!field) continue;
      put(field->partHeader.data(), field->partHeader.size());
      // A field without data keeps its length bytes as the zeros written by resize.
      if (field->data) put(field->data, field->length);
      else used += field->length;
    }
    put(CLOSING_LINE, std::strlen(CLOSING_LINE));
    KEZ_ASSERT(used==headerBufferSize);
    s.post = true;
  }
  s.url = "http://" + this->host + this->path;
  s.connectTimeoutMs = milliseconds(connectTimeout);
  s.totalTimeoutMs = milliseconds(totalTimeout);
  const char* text = menuText(TEXT_STATUS_CODE);
  s.statusCodeText = text[0] ? text : STATUS_CODE_TEXT;

  Workers& all = workers();
  s.status.store(RUNNING, std::memory_order_relaxed);
  all.enter();
  try {
    // Above-normal priority is not granted to ordinary users here; the
    // worker mostly waits on the network anyway.
    std::thread([state = shared] {
      // The lambda's copy of the shared pointer keeps Shared alive after the HTTPfile is deleted;
      // leave runs only after run has stored the status.
      state->run();
      workers().leave();
    }).detach();
  } catch (const std::system_error& e) {
    // Undoes the enter above, since no thread exists to call leave.
    all.leave();
    s.errorText = cut(std::string("Could not start the request's thread: ") + e.what());
    s.finish(FAILED);
  }
}

HTTPfile::~HTTPfile() = default;

// The acquire load pairs with finish's release store, so the copied strings are complete. Storing
// 0 afterwards makes each outcome reported once.
int32_t HTTPfile::getStatus() {
  int32_t status = shared->status.load(std::memory_order_acquire);
  if (status == FAILED || status == SUCCEEDED) {
    errorText = shared->errorText;
    replyText = shared->replyText;
    replyLines = shared->replyLines;
    shared->status.store(NOTHING, std::memory_order_relaxed);
  }
  return status;
}

int HTTPfile::runningRequests() { return workers().count(); }

std::string HTTPfile::webServerHost() {
  const char* configured = std::getenv("QMXDEMO_WEB_SERVER");
  return configured && configured[0] ? std::string(configured) : std::string("localhost");
}

const std::vector<uint8_t>& HTTPfile::body() const { return shared->body; }
bool HTTPfile::isPost() const { return shared->post; }
