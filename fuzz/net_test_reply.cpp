// The web server's reply to the connection test: split into lines, joined,
// and read as the master server's address, as the network wizard does. Any
// address taken must be one of the accepted form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/HTTPfile.h"
#include "game/net/NetAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  std::string joined;
  for (const std::string& line : HTTPfile::splitReplyLines(reply)) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    joined += line;
  }
  NetAddress address;
  if (ContextNetWizard::parseMasterServer(joined, address)) {
    NetAddress again;
    if (!ContextNetWizard::parseMasterServer(address.toString(), again) || again != address || address.getPort() == 0)
      std::abort();
  }
  return 0;
}
