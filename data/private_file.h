#pragma once
// Files only the user may read: created 0600 in folders created 0700, and replaced
// through a temporary file that is flushed and renamed over the target, so a reader
// never sees half a file.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/unique_fd.h"

namespace vek::data::private_file {

// The operating system's text of an errno value ("Permission denied (os error 13)").
std::string os_error(int err);

// A failed system call: its errno and the operating system's text of it.
struct OsError {
  int code = 0;
  std::string message;
  static OsError from_errno(int code) { return {code, os_error(code)}; }
};

struct WriteError {
  enum class Step { Create, Write, Sync, Rename };
  Step step = Step::Create;
  int code = 0;
  std::string message;  // the operating system's text
};

// Creates the folder and its missing parents with mode 0700; existing folders are left
// as they are.
Result<Unit, OsError> create_dirs(const std::filesystem::path& dir);

// Writes the bytes to `tmp` (created or truncated, mode 0600, symbolic links refused),
// flushes them, renames `tmp` over `target` and flushes the folder so the rename lasts.
Result<Unit, WriteError> replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                 std::span<const uint8_t> bytes);
inline Result<Unit, WriteError> replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                        std::string_view bytes) {
  return replace(target, tmp, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Flushes a folder's entries to stable storage; failures are ignored.
void sync_dir(const std::filesystem::path& dir);

// Writes the bytes to the path (created or truncated, mode 0600, symbolic links refused)
// and flushes them to stable storage; the step before a rename into place.
Result<Unit, OsError> write_flushed(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// For files written piece by piece: the file opened as write_flushed opens it (errno tells
// a failure), every byte written with short and interrupted writes retried, and what a
// read fills of `into` (0 at the end of the file, -1 with errno on a failure).
UniqueFd create_private(const std::filesystem::path& path);
// As create_private, but only a file that does not exist yet (errno EEXIST otherwise).
UniqueFd create_new_private(const std::filesystem::path& path);
[[nodiscard]] bool write_all(int fd, std::span<const uint8_t> bytes);
ssize_t read_up_to(int fd, std::span<uint8_t> into);
// Starts writing a range of a file to the disk without waiting for it, so that the flush
// at its end has little left to wait for; where the system cannot, nothing happens.
void start_writeback(int fd, uint64_t offset, uint64_t length);

// Reads a whole file.
Result<std::string, OsError> read_all(const std::filesystem::path& path);
// Reads at most `limit` bytes from the start of a file.
Result<std::string, OsError> read_prefix(const std::filesystem::path& path, size_t limit);

}  // namespace vek::data::private_file
