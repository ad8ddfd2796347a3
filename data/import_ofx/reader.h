#pragma once
// Reading an OFX or QFX investment statement file into a parsed statement: its security
// list, one statement per INVSTMTRS (or the whole document), 21 kinds of transaction
// aggregate mapped to transaction kinds with the statement sign convention, and the
// position list. Only an unreadable file is an error; what cannot be used becomes a
// warning and a skipped count.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/error.h"
#include "core/import.h"
#include "core/result.h"

namespace vek::data::import_ofx {

// "failed to read {path}: {why}" when the file cannot be read, and the shared size cap's
// message for a file too large to be a statement.
Result<core::ParsedStatement, core::CoreError> read_statement(const std::filesystem::path& path);

// The statement of a document already in memory; `now` dates positions that carry no
// readable price date.
core::ParsedStatement parse_document(std::string_view bytes, std::string source_name,
                                     core::LocalDateTime now);

}  // namespace vek::data::import_ofx
