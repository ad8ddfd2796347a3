/*
 * Measures the data folder in a depth-first walk: scan_data_dir lists the root's direct entries,
 * hands folders to the recursive scan_dir_total, gives each entry a kind, and adds up the sizes
 * before sorting. Links are recognised by their own status and skipped, so the walk cannot loop
 * through one. Errors travel as values through error_code and Result; the first one ends the scan
 * and no partial total comes back.
 */
#include "app/logic/support/data_dir/data_dir_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/unicode.h"

namespace vek::app::settings {
namespace fs = std::filesystem;

namespace {
DataDirScanError failure(const fs::path& path, const std::error_code& ec) {
  return {path.string() + ": " + ec.message()};
}

// The entry's own metadata, a link not followed.
Result<struct stat, DataDirScanError> lstat_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return Err(DataDirScanError{path.string() + ": " + std::strerror(errno)});
  return st;
}

// Nanoseconds outside 0 to 999,999,999 give no time at all, not an instant shifted into another
// second.
std::optional<core::Instant> modified_of(const struct stat& st) {
  if (st.st_mtim.tv_nsec < 0 || st.st_mtim.tv_nsec >= 1'000'000'000) return std::nullopt;
  return core::Instant(std::chrono::seconds(st.st_mtim.tv_sec) +
                       std::chrono::nanoseconds(st.st_mtim.tv_nsec));
}
}  // namespace

DataDirKind data_dir_kind(std::string_view name, bool is_dir) {
  if (is_dir) {
    if (name == "index") return DataDirKind::SearchIndex;
    if (name == "attachments") return DataDirKind::Attachments;
    if (name == "crashes") return DataDirKind::CrashLogs;
    return DataDirKind::Other;
  }
  if (name == "vek.db") return DataDirKind::Database;
  if (name == "vek.db-wal" || name == "vek.db-shm") return DataDirKind::WriteAheadLog;
  if (name == "vek.db.age") return DataDirKind::EncryptedBlob;
  if (name == "vek.db.age.bak") return DataDirKind::Backup;
  if (name == "secrets.age") return DataDirKind::Secrets;
  if (name == "user.toml" || name == "local.toml" || name == "defaults.toml") return DataDirKind::Config;
  // The lock file shares the prefix of the copies a recovery sets aside, but is not one.
  if (name == "vek.db.lock") return DataDirKind::Other;
  // Must stay after the exact names: moved up, it would claim vek.db.age and vek.db.lock too. The
  // dot belongs to the prefix, so vek.db.old is a recovery artifact while vek.db-journal is Other.
  if (name.starts_with("vek.db.")) return DataDirKind::RecoveryArtifact;
  return DataDirKind::Other;
}

Result<uint64_t, DataDirScanError> scan_dir_total(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A missing folder is an error here, unlike a missing root in scan_data_dir.
  if (ec) return Err(failure(folder, ec));
  uint64_t total = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return Err(failure(folder, ec));
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return Err(failure(it->path(), ec));
    if (fs::is_symlink(status)) continue;
    if (fs::is_directory(status)) {
      auto inner = scan_dir_total(it->path());
      if (!inner) return inner;
      total += *inner;
      continue;
    }
    auto st = lstat_of(it->path());
    if (!st) return Err(st.error());
    // The length in bytes, not the disk blocks used; a file with two hard links under the folder
    // counts twice.
    total += static_cast<uint64_t>(st->st_size);
  }
  // A failed increment turns the iterator into the end one, so the loop simply stops. Without this
  // check a listing cut short would pass for a full total.
  if (ec) return Err(failure(folder, ec));
  return total;
}

Result<DataDirScan, DataDirScanError> scan_data_dir(fs::path root) {
  DataDirScan scan;
  scan.root = root;
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec == std::errc::no_such_file_or_directory) return scan;
  if (ec) return Err(failure(root, ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return Err(failure(root, ec));
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return Err(failure(it->path(), ec));
    if (fs::is_symlink(status)) continue;
    DataDirEntry entry;
    entry.name = core::unicode::to_valid_utf8(it->path().filename().string());
    // Built from the raw filename, since the cleaned name may no longer match the one on disk.
    entry.path = root / it->path().filename();
    entry.is_dir = fs::is_directory(status);
    if (entry.is_dir) {
      auto total = scan_dir_total(entry.path);
      if (!total) return Err(total.error());
      entry.size_bytes = *total;
      // A folder whose own metadata cannot be read just has no time; for a file the same failure
      // ends the scan, because its size comes from there.
      if (auto st = lstat_of(entry.path)) entry.modified = modified_of(*st);
    } else {
      auto st = lstat_of(entry.path);
      if (!st) return Err(st.error());
      entry.size_bytes = static_cast<uint64_t>(st->st_size);
      entry.modified = modified_of(*st);
    }
    entry.kind = data_dir_kind(entry.name, entry.is_dir);
    scan.total_bytes += entry.size_bytes;
    scan.entries.push_back(std::move(entry));
  }
  if (ec) return Err(failure(root, ec));
  std::ranges::stable_sort(scan.entries, std::greater<>(), &DataDirEntry::size_bytes);
  return scan;
}

}  // namespace vek::app::settings
