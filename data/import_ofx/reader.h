#pragma once
// Reading an OFX or QFX investment statement file into a parsed statement: its security
// list, one statement per INVSTMTRS (or the whole document), 21 kinds of transaction
// aggregate mapped to transaction kinds with the statement sign convention, and the
// position list. An unreadable file, one that holds no statement and one cut off before
// its statement ends are errors; what cannot be used inside a whole statement becomes a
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

// "failed to read {path}: {why}" when the file cannot be read (or is no regular file), the
// shared size cap's message for a file too large to be a statement, and the errors of
// parse_document.
Result<core::ParsedStatement, core::CoreError> read_statement(const std::filesystem::path& path);

// The statement of a document already in memory (UTF-16 with its byte-order mark, UTF-8,
// else Windows-1252); `now` dates positions that carry no readable price date. Errors:
// "no statement found in this file" when the text has neither an OFX document nor an
// investment statement, "the file ends before its statement does" when either never closes.
Result<core::ParsedStatement, core::CoreError> parse_document(std::string_view bytes, std::string source_name,
                                                              core::LocalDateTime now);

}  // namespace vek::data::import_ofx
