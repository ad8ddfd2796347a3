#pragma once
// Column maps the user made for a CSV header row, remembered in the settings under a key
// derived from that row, so the next file with the same header reads the same way.

#include <optional>
#include <span>
#include <string>

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::import_csv {

// "import.column_map." and the SHA-256 of the normalised header cells joined by U+001F:
// the same for rows that differ only in letter case, blanks or quotes around their cells.
std::string column_map_key(std::span<const std::string> header_cells);

// The map remembered for the header row; none when there is none, the settings cannot be
// read, or the stored text does not read as a map (that last one with a warning).
std::optional<core::CsvColumnMap> remembered_column_map(const SqliteRepository& repo,
                                                        std::span<const std::string> header_cells);

// Deletes every remembered map; gives how many there were.
repo::RepoResult<uint64_t> forget_column_maps(const SqliteRepository& repo);

}  // namespace vek::data::import_csv
