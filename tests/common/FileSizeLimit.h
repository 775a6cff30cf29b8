#pragma once
// A full disk for the length of a scope: no file this process writes may grow past `bytes`
// (RLIMIT_FSIZE, the soft limit only, so that it can be lifted again), and a write past it fails
// with EFBIG instead of killing the process with SIGXFSZ. Both are restored at the end.
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    struct rlimit limit = FOld;
    limit.rlim_cur = bytes;
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  struct rlimit FOld {};
  void (*FOldHandler)(int) = SIG_DFL;
};
