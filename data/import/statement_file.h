#pragma once
// Reading a statement file whole, with the size cap both statement readers share: a
// brokerage export is far below it, and a larger file is refused before it is read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/result.h"

namespace vek::data::import {

inline constexpr uint64_t kMaxStatementBytes = 268'435'456;  // 256 MiB

// Refuses, before anything opens it, a path that names a folder, a named pipe, a device
// or a socket: opening a pipe for reading would wait for a writer that may never come.
// "failed to read {path}: Is a directory" or "failed to read {path}: not a regular file"; a
// path that cannot be examined passes, and the read that follows says why.
Result<Unit, core::CoreError> check_regular_file(const std::filesystem::path& path);

// The file's bytes as stored, after check_regular_file. Errors are plain messages: "failed
// to read {path}: {why}", or "{path} is {n} MB; brokerage exports are far smaller, so this
// is probably not a statement" for a file over the cap.
Result<std::string, core::CoreError> read_statement_bytes(const std::filesystem::path& path,
                                                          uint64_t max_bytes = kMaxStatementBytes);

// Whether decoded statement text is binary data rather than text: it holds a NUL, or more
// than one character in a hundred is a control character no text file writes (anything
// below a space but tab, line and page breaks, and the end-of-file mark).
bool holds_binary(std::string_view text);
// Why such a file is refused.
inline constexpr std::string_view kNotText = "not a statement (its bytes are not text)";

// The path's last component as text, invalid UTF-8 replaced; "" when it has no final
// normal component.
std::string statement_source_name(const std::filesystem::path& path);

}  // namespace vek::data::import
