#pragma once
// What the data folder holds, for the settings window's usage section: each top-level
// entry with its size (a folder's is everything under it) and its kind by name. Symbolic
// links are neither listed nor counted, so a link out of the folder never inflates it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/result.h"

namespace vek::app::settings {

enum class DataDirKind : uint8_t {
  Database,
  WriteAheadLog,
  EncryptedBlob,
  Backup,
  RecoveryArtifact,
  SearchIndex,
  Attachments,
  CrashLogs,
  Secrets,
  Config,
  Other,
};

inline constexpr std::array<std::string_view, 11> kDataDirKindLabels = {
    "Database",          "Write-ahead log", "Encrypted blob", "Backup",
    "Recovery artifact", "Search index",    "Attachments",    "Crash logs",
    "Secrets",           "Config",          "Other",
};

struct DataDirEntry {
  std::string name;  // invalid UTF-8 replaced
  std::filesystem::path path;
  uint64_t size_bytes = 0;
  std::optional<core::Instant> modified;
  bool is_dir = false;
  DataDirKind kind = DataDirKind::Other;
};

struct DataDirScan {
  std::filesystem::path root;
  std::vector<DataDirEntry> entries;  // largest first; equal sizes keep listing order
  uint64_t total_bytes = 0;
};

// The kind of a top-level entry by its exact name.
DataDirKind data_dir_kind(std::string_view name, bool is_dir);

// Why a scan ended: the path and the system's text.
struct DataDirScanError {
  std::string message;
  friend bool operator==(const DataDirScanError&, const DataDirScanError&) = default;
};

// A missing root is an empty scan; any other failure to read an entry ends the scan.
// Blocking.
Result<DataDirScan, DataDirScanError> scan_data_dir(std::filesystem::path root);
// A folder's bytes, everything under it, links not followed. Blocking.
Result<uint64_t, DataDirScanError> scan_dir_total(const std::filesystem::path& folder);

}  // namespace vek::app::settings
