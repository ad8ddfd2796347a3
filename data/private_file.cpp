/*
 * Creates, replaces and reads files that only their owner may open, on plain POSIX calls. The
 * functions that write by path open through open_private, which sets the mode, and the writes go
 * through write_fully. Failures travel in errno until a function turns them into a result, so
 * nothing that may change errno can come between the failing call and that point.
 */
#include "data/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "data/unique_fd.h"

namespace vek::data::private_file {

namespace {

// Writes everything, retrying short writes and interrupted calls.
bool write_fully(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Owner-only, never through a symbolic link; errno tells a failure.
UniqueFd open_private(const std::filesystem::path& path, int flags = O_CREAT | O_TRUNC) {
  // O_NOFOLLOW fails the open when the last part is a symbolic link. The mode given here counts
  // only for a file this call creates.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | flags | O_NOFOLLOW | O_CLOEXEC, 0600));
  // A file left by an older run may carry wider bits.
  if (fd.is_open() && ::fchmod(fd.get(), 0600) != 0) {
    // Closing the descriptor may change errno, which callers read after this returns.
    const int err = errno;
    fd.reset();
    errno = err;
  }
  return fd;
}

}  // namespace

std::string os_error(int err) {
  return std::generic_category().message(err) + " (os error " + std::to_string(err) + ")";
}

Result<Unit, OsError> create_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return Unit{};
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    // Each prefix is tried in turn: a, a/b, then a/b/c. One that already exists is no failure and
    // keeps its mode.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return Err(OsError::from_errno(errno));
  }
  // EEXIST also comes back for a plain file of that name, so the end result is checked; stat
  // accepts a link to a directory.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return Err(OsError::from_errno(errno));
  if (!S_ISDIR(st.st_mode)) return Err(OsError::from_errno(ENOTDIR));
  return Unit{};
}

// Starts writing the range out but gives no durability; the file must still be flushed. Does
// nothing on other platforms than Linux.
void start_writeback(int fd, uint64_t offset, uint64_t length) {
#if defined(__linux__)
  // A failure here is the flush's to report.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

// Makes a rename inside the directory durable where it can; failures are not reported. A bare file
// name has an empty parent, which stands for the current directory.
void sync_dir(const std::filesystem::path& dir) {
  const UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.is_open()) ::fsync(fd.get());
}

// The rename swaps the content in one step, so readers of target find the old file or the whole
// new one. tmp must lie on the same file system as target, or the rename fails.
Result<Unit, WriteError> replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                 std::span<const uint8_t> bytes) {
  using Step = WriteError::Step;
  auto failed = [](Step step) { return Err(WriteError{step, errno, os_error(errno)}); };
  // A write that fails after the temporary exists takes it away, so no half file is left.
  auto failed_after_create = [&](Step step) {
    // Built before the unlink, which may set errno itself.
    auto why = failed(step);
    ::unlink(tmp.c_str());
    return why;
  };
  {
    const UniqueFd fd = open_private(tmp);
    if (!fd.is_open()) return failed(Step::Create);
    if (!write_fully(fd.get(), bytes.data(), bytes.size())) return failed_after_create(Step::Write);
    // Flushed before the rename, so a crash cannot leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd.get()) != 0) return failed_after_create(Step::Sync);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) return failed_after_create(Step::Rename);
  sync_dir(target.parent_path());
  return Unit{};
}

// Truncates and writes in place, so unlike with replace a reader may meet a partly written file.
Result<Unit, OsError> write_flushed(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const UniqueFd fd = open_private(path);
  if (!fd.is_open()) return Err(OsError::from_errno(errno));
  if (!write_fully(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0)
    return Err(OsError::from_errno(errno));
  return Unit{};
}

UniqueFd create_private(const std::filesystem::path& path) { return open_private(path); }

UniqueFd create_new_private(const std::filesystem::path& path) {
  // With O_EXCL a name that exists, even as a dangling link, fails with EEXIST.
  return open_private(path, O_CREAT | O_EXCL);
}

bool write_all(int fd, std::span<const uint8_t> bytes) { return write_fully(fd, bytes.data(), bytes.size()); }

// A count below the size of `into` means the end of the file was reached; after an error the bytes
// already read are not counted.
ssize_t read_up_to(int fd, std::span<uint8_t> into) {
  size_t held = 0;
  while (held < into.size()) {
    const ssize_t r = ::read(fd, into.data() + held, into.size() - held);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    held += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(held);
}

Result<std::string, OsError> read_all(const std::filesystem::path& path) {
  return read_prefix(path, std::string::npos);
}

Result<std::string, OsError> read_prefix(const std::filesystem::path& path, size_t limit) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) return Err(OsError::from_errno(errno));
  std::string out;
  struct stat st {};
  // The size only guides the reservation; the loop below decides what is read, so a file that
  // reports size 0 still gives its content.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0)
    out.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  char buf[65536];
  while (out.size() < limit) {
    // The cap keeps the result within limit: for 100000 the first read asks for 65536 bytes and,
    // if filled, the next for 34464.
    const ssize_t r = ::read(fd.get(), buf, std::min(sizeof buf, limit - out.size()));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Err(OsError::from_errno(errno));
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}

}  // namespace vek::data::private_file
