#include "platform/ProcessStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
void onWriteSignal(int) {}
}  // namespace

bool ProcessStart::openClosedStandardDescriptors() {
  bool allOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest closed number is the one open() gives: `fd` itself, as every
    // lower one is open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened == fd) continue;
    if (opened >= 0) ::close(opened);
    allOpen = false;
  }
  return allOpen;
}

void ProcessStart::failWritesInsteadOfSignals() {
  struct sigaction caught = {};
  caught.sa_handler = onWriteSignal;
  caught.sa_flags = SA_RESTART;
  sigemptyset(&caught.sa_mask);
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
      ::sigaction(signal, &caught, nullptr);
  }
}
