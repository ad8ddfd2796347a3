#pragma once
// How much room the database takes: the page figures of the file and, per table, its
// rows and the bytes of its pages and of its indexes' pages. Read before and after a
// compaction and shown in the settings window's usage section.

#include <cstdint>
#include <string>
#include <vector>

#include "data/repo/repository.h"

namespace vek::data::repo {

struct TableStorage {
  std::string name;
  uint64_t rows = 0;
  uint64_t bytes = 0;  // the table's pages and its indexes'; 0 when dbstat cannot be read
  friend bool operator==(const TableStorage&, const TableStorage&) = default;
};

struct StorageStats {
  std::vector<TableStorage> tables;  // largest first; equal sizes keep catalogue order
  uint64_t page_size = 0;
  uint64_t page_count = 0;  // page_size × page_count is the file size, the log aside
  uint64_t freelist_count = 0;
  friend bool operator==(const StorageStats&, const StorageStats&) = default;
};

// The user tables (not SQLite's own, not the migration history) on the caller's
// connection, without a transaction. Without dbstat the sizes are 0 and the catalogue
// order stands. Writes nothing.
RepoResult<StorageStats> storage_stats(sql::Connection& conn);

}  // namespace vek::data::repo
