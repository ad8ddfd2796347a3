/*
 * Loads a statement file into memory under a byte cap, and tests or names what was loaded. The
 * path is examined before it is opened, then the open descriptor is examined again, its size is
 * compared with the cap, and the bytes are counted once more as they arrive. A refusal at any of
 * these steps comes back as an invalid-input error whose message names the path.
 */
#include "data/import/statement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/unicode.h"
#include "data/unique_fd.h"

namespace vek::data::import {

namespace {

// Takes the error number as an argument, so a caller reads errno right after the failing call,
// before other library work can change it.
core::CoreError read_failure(const std::filesystem::path& path, int err) {
  return core::CoreError::invalid_input("failed to read " + path.string() + ": " +
                                        std::error_code(err, std::generic_category()).message());
}

// What the mode says against reading the file as a statement, if anything.
std::optional<core::CoreError> not_regular(const std::filesystem::path& path, mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return read_failure(path, EISDIR);
  return core::CoreError::invalid_input("failed to read " + path.string() + ": not a regular file");
}

}  // namespace

Result<Unit, core::CoreError> check_regular_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Unit{};
  if (auto refused = not_regular(path, st.st_mode)) return Err(std::move(*refused));
  return Unit{};
}

// The second type check runs on the descriptor, so it judges the file that is actually read.
Result<std::string, core::CoreError> read_statement_bytes(const std::filesystem::path& path,
                                                          uint64_t max_bytes) {
  VEK_TRY(check_regular_file(path));
  // Non-blocking, should the path have become a pipe since the check; a regular file
  // reads the same either way.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.is_open()) return Err(read_failure(path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Err(read_failure(path, errno));
  if (auto refused = not_regular(path, st.st_mode)) return Err(std::move(*refused));
  const auto length = static_cast<uint64_t>(st.st_size);
  if (length > max_bytes) {
    // The division drops the remainder: 300,000,000 bytes is reported as 286 MB.
    return Err(
        core::CoreError::invalid_input(path.string() + " is " + std::to_string(length / 1'048'576) +
                                       " MB; brokerage exports are far smaller, so this is probably not a "
                                       "statement"));
  }
  std::string bytes;
  bytes.reserve(length);
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A signal that interrupts the read loses no data, so the loop simply tries again.
      if (errno == EINTR) continue;
      return Err(read_failure(path, errno));
    }
    if (n == 0) break;
    // A file that grows while it is read is still held to the cap.
    if (bytes.size() + static_cast<uint64_t>(n) > max_bytes) {
      return Err(
          core::CoreError::invalid_input(path.string() + " is over " + std::to_string(max_bytes / 1'048'576) +
                                         " MB; brokerage exports are far smaller, so this is probably not a "
                                         "statement"));
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool holds_binary(std::string_view text) {
  size_t controls = 0;
  for (const char c : text) {
    if (c == '\0') return true;
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative and
    // count as controls.
    const auto byte = static_cast<unsigned char>(c);
    const bool spacing = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\x1a';
    if (byte < 0x20 && !spacing) ++controls;
  }
  // In 200 bytes, 2 controls give 200 > 200 and pass, while 3 give 300 and mean binary. Empty text
  // gives 0 > 0, so it is not binary.
  return controls * 100 > text.size();
}

std::string statement_source_name(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  const std::string& text = name.native();
  if (text.empty() || text == "." || text == "..") return "";
  return core::unicode::to_valid_utf8(text);
}

}  // namespace vek::data::import
