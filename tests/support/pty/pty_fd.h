// What the parts of PtySession share and nobody else needs.
#pragma once

#include <unistd.h>

namespace pty_detail {

inline void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace pty_detail
