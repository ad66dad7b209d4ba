// The web server's reply to an upload (scores, career, error report) as the
// upload pages show it: split into lines, each line added to the page's
// message lines. No line may keep a line end, and the page keeps only its
// newest lines, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/widgets/HTTPfile.h"
#include "game/widgets/MessageViewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > HTTPfile::MAX_REPLY_BYTES) return 0;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> replyLines = HTTPfile::splitReplyLines(reply);
  MessageViewer viewer;
  viewer.addMessage("Connected.");
  for (const std::string& line : replyLines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    viewer.addMessage(line);
  }
  viewer.addMessage("Done.");
  const size_t shown = replyLines.size() + 2;
  const size_t kept = shown < size_t(viewer.maxLines) ? shown : size_t(viewer.maxLines);
  if (viewer.lines.size() != kept || viewer.lines.back() != "Done.") std::abort();
  for (size_t i = 1; i + 1 < kept; ++i)
    if (viewer.lines[kept - 1 - i] != replyLines[replyLines.size() - i]) std::abort();
  return 0;
}
