#include "data/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vek::data::private_file {

namespace private_file_detail {

// Writes everything, retrying short writes and interrupted calls.
bool write_fully(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int open_private(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A file left by an older run may carry wider bits.
  if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace private_file_detail

std::string os_error(int err) {
  return std::generic_category().message(err) + " (os error " + std::to_string(err) + ")";
}

Result<Unit, std::string> create_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return Unit{};
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return Err(os_error(errno));
  }
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0) return Err(os_error(errno));
  if (!S_ISDIR(st.st_mode)) return Err(os_error(ENOTDIR));
  return Unit{};
}

void sync_dir(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Result<Unit, WriteError> replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                 std::span<const uint8_t> bytes) {
  using Step = WriteError::Step;
  int fd = private_file_detail::open_private(tmp);
  if (fd < 0) return Err(WriteError{Step::Create, os_error(errno)});
  if (!private_file_detail::write_fully(fd, bytes.data(), bytes.size())) {
    const int err = errno;
    ::close(fd);
    return Err(WriteError{Step::Write, os_error(err)});
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return Err(WriteError{Step::Sync, os_error(err)});
  }
  ::close(fd);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return Err(WriteError{Step::Rename, os_error(errno)});
  sync_dir(target.parent_path());
  return Unit{};
}

Result<Unit, std::string> write_in_place(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  int fd = private_file_detail::open_private(path);
  if (fd < 0) return Err(os_error(errno));
  bool ok = private_file_detail::write_fully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok) return Err(os_error(err));
  return Unit{};
}

Result<std::string, std::string> read_all(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(os_error(errno));
  std::string out;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Err(os_error(err));
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return out;
}

}  // namespace vek::data::private_file
