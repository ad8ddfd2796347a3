#include "data/held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "data/private_file.h"

namespace vek::data::held_folder {

namespace {
namespace held_detail {

constexpr std::string_view kThroughFd = "/proc/self/fd/";

std::string fd_root(int fd) { return std::string(kThroughFd) + std::to_string(fd); }

std::optional<FolderIdentity> identity_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Where the folder open at `fd` is now, as the system names it; none once it was removed.
std::optional<std::filesystem::path> place_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_nlink == 0) return std::nullopt;
  char buf[4096];
  const ssize_t n = ::readlink(fd_root(fd).c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf || buf[0] != '/') return std::nullopt;
  return std::filesystem::path(std::string(buf, static_cast<size_t>(n)));
}

// The length of the "/proc/self/fd/<n>" at the start of `text`, and <n>; none when it is
// not such a path.
std::optional<std::pair<size_t, int>> held_prefix(std::string_view text) {
  if (!text.starts_with(kThroughFd)) return std::nullopt;
  size_t end = kThroughFd.size();
  int fd = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - kThroughFd.size() < 9)
    fd = fd * 10 + (text[end++] - '0');
  if (end == kThroughFd.size()) return std::nullopt;
  return std::pair{end, fd};
}

struct Opened {
  FolderIdentity identity;
  int fd = -1;
  std::filesystem::path named;  // the path it was first held at
};
struct OpenedList {
  std::mutex mu;
  std::vector<Opened> folders;
};
OpenedList& opened() {
  static auto* list = new OpenedList();  // never freed: its descriptors are never closed
  return *list;
}

// The process's descriptor of a folder: opened once, never closed.
int descriptor_for(int dir_fd, FolderIdentity identity, const std::filesystem::path& named) {
  OpenedList& list = opened();
  std::lock_guard lock(list.mu);
  for (const Opened& o : list.folders)
    if (o.identity == identity && identity_of(o.fd) == identity) return o.fd;
  // A description of its own: a lock taken through `dir_fd` ends with that descriptor.
  const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) list.folders.push_back(Opened{identity, fd, named});
  return fd;
}

// The path a held folder was opened at; none for a descriptor no folder was held through.
std::optional<std::filesystem::path> named_of(int fd) {
  OpenedList& list = opened();
  std::lock_guard lock(list.mu);
  for (const Opened& o : list.folders)
    if (o.fd == fd) return o.named;
  return std::nullopt;
}

}  // namespace held_detail
}  // namespace

std::filesystem::path normal_path(const std::filesystem::path& path) {
  std::error_code ec;
  auto out = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) out = path.lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
  return out;
}

std::optional<FolderIdentity> identity_at(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Result<std::shared_ptr<const HeldFolder>, DataError> HeldFolder::open(int dir_fd,
                                                                      std::filesystem::path named) {
  using namespace held_detail;  // NOLINT: function scope
  const auto identity = identity_of(dir_fd);
  if (!identity) return Err(DataError::io(private_file::os_error(errno)));
  std::shared_ptr<HeldFolder> held(new HeldFolder());
  held->fd_ = descriptor_for(dir_fd, *identity, named);
  if (held->fd_ < 0) return Err(DataError::io(private_file::os_error(errno)));
  held->identity_ = *identity;
  held->named_ = std::move(named);
  // Without /proc the folder is named by its path, as before.
  const std::filesystem::path through = fd_root(held->fd_);
  held->root_ = identity_at(through) == identity ? through : held->named_;
  return std::shared_ptr<const HeldFolder>(std::move(held));
}

std::optional<std::filesystem::path> HeldFolder::where_now() const { return held_detail::place_of(fd_); }

bool HeldFolder::at_its_path() const { return identity_at(named_) == identity_; }

bool through_held(std::string_view path) {
  const auto prefix = held_detail::held_prefix(path);
  return prefix && (prefix->first == path.size() || path[prefix->first] == '/');
}

std::string text_as_shown(std::string_view text) {
  using namespace held_detail;  // NOLINT: function scope
  std::string out;
  size_t at = 0;
  for (size_t found = text.find(kThroughFd); found != std::string_view::npos;
       found = text.find(kThroughFd, at)) {
    out.append(text.substr(at, found - at));
    const auto prefix = held_prefix(text.substr(found));
    auto place = prefix ? place_of(prefix->second) : std::nullopt;
    // A folder removed has no place: it is named where it was held.
    if (!place && prefix) place = named_of(prefix->second);
    if (!place) {
      out.append(kThroughFd);
      at = found + kThroughFd.size();
      continue;
    }
    out.append(place->string());
    at = found + prefix->first;
  }
  out.append(text.substr(at));
  return out;
}

std::string shown(const std::filesystem::path& path) { return text_as_shown(path.native()); }

std::filesystem::path resolved(const std::filesystem::path& path) {
  if (through_held(path.native())) return path.lexically_normal();
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : real;
}

}  // namespace vek::data::held_folder
