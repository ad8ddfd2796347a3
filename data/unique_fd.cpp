/*
 * Closes the old descriptor unless the same one is passed back.
 */
#include "data/unique_fd.h"

#include <unistd.h>

namespace vek::data {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace vek::data
