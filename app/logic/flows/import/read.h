#pragma once
// Turning the file the user chose into a parsed statement: OFX and QFX files by the OFX
// reader, everything else as a CSV export, decoded, fingerprinted, and read again under
// the column map the user remembered for its header row.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/error.h"
#include "core/import.h"
#include "core/result.h"
#include "data/repo/repository.h"
#include "data/text_decode.h"

namespace vek::app::import_flow {

enum class StatementKind : uint8_t { Ofx, Csv };

struct StatementFile {
  core::ParsedStatement statement;
  // The decoded text of a CSV file, kept so its columns can be mapped again; none for OFX.
  std::shared_ptr<const std::string> raw_text;
  uint64_t file_size = 0;  // 0 when the size could not be read
};

// OFX when the head (the first 4 KiB, decoded from UTF-16 when it starts with that mark)
// names it in any letter case; CSV when one of its first ten lines has two commas;
// otherwise by the extension (ofx, qfx, ofc are OFX).
StatementKind detect_kind(std::string_view head, const std::filesystem::path& path);

// The file as text: UTF-16 by its byte-order mark; else a leading UTF-8 mark dropped, then
// read as data::decode_utf8_or_windows_1252 reads it.
data::DecodedText decode_csv_text(std::string_view bytes);

// Blocks the calling thread for the whole read. `base_currency` is the configured base
// currency, given to rows whose file names none. Errors are plain messages the caller puts
// into its own failure report: a path that is no regular file is refused before it is
// opened, and a CSV file in which the reader finds no table and no row says "no statement
// found in this file", as the OFX reader does for a file without a statement.
Result<StatementFile, core::CoreError> read_statement(const data::SqliteRepository& repo,
                                                      core::Currency base_currency,
                                                      const std::filesystem::path& path);

}  // namespace vek::app::import_flow
