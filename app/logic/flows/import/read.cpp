/*
 * Reads a chosen file into a StatementFile. read_statement lets detect_kind judge the file's first
 * bytes and its extension, then either hands the path to the OFX reader or loads the whole file as
 * CSV. The CSV branch hashes the raw bytes, decodes them, rejects binary content and then parses.
 * A header found by that parse can bring up a remembered column map, and with it a second parse.
 */
#include "app/logic/flows/import/read.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>

#include "core/unicode.h"
#include "data/import/statement_file.h"
#include "data/import_csv/column_map.h"
#include "data/import_csv/reader.h"
#include "data/import_ofx/reader.h"
#include "data/sha256.h"
#include "data/text_decode.h"
#include "data/unique_fd.h"

namespace vek::app::import_flow {

namespace {

constexpr size_t kHeadBytes = 4096;
constexpr size_t kHeadLines = 10;

constexpr std::string_view kNoStatement = "no statement found in this file";

// One read of at most 4 KiB; empty when the file cannot be opened or read, so detection
// falls through to the extension. Non-blocking: only a regular file gets here, and should
// the path have turned into a pipe since, the read ends at once.
std::string read_head(const std::filesystem::path& path) {
  data::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.is_open()) return "";
  std::string head(kHeadBytes, '\0');
  ssize_t n = -1;
  // A signal can interrupt the read before it yields data; it is then tried again rather than
  // taken as a failure.
  do {
    n = ::read(fd.get(), head.data(), head.size());
  } while (n < 0 && errno == EINTR);
  head.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return head;
}

uint64_t file_size_of(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

bool has_two_commas_early(std::string_view text) {
  size_t start = 0;
  // After a final newline start equals text.size(), where substr still gives an empty line; beyond
  // that it would throw. In "a,b" followed by "x,y,z" the first line has one comma and the second
  // two, so the answer is true.
  for (size_t line = 0; line < kHeadLines && start <= text.size(); ++line) {
    const size_t end = text.find('\n', start);
    std::string_view current =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (current.ends_with('\r')) current.remove_suffix(1);
    if (std::count(current.begin(), current.end(), ',') >= 2) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

StatementKind detect_kind(std::string_view head, const std::filesystem::path& path) {
  // The head may end in the middle of a character, hence the repair to valid UTF-8. Upper-casing
  // lets one spelling of each marker match "<ofx>" as well.
  const auto utf16 = data::decode_utf16_with_bom(head);
  const std::string upper = core::unicode::ascii_upper(utf16 ? *utf16 : core::unicode::to_valid_utf8(head));
  // Markers are tested before commas, so an OFX file whose text holds commas is not taken for CSV.
  for (std::string_view marker : {"OFXHEADER", "<OFX>", "<?OFX"}) {
    if (upper.find(marker) != std::string::npos) return StatementKind::Ofx;
  }
  if (upper.find(',') != std::string::npos && has_two_commas_early(upper)) return StatementKind::Csv;
  const std::string extension = core::unicode::ascii_lower(path.extension().string());
  if (extension == ".ofx" || extension == ".qfx" || extension == ".ofc") return StatementKind::Ofx;
  return StatementKind::Csv;
}

data::DecodedText decode_csv_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return data::decode_statement_text(bytes);
}

Result<StatementFile, core::CoreError> read_statement(const data::SqliteRepository& repo,
                                                      core::Currency base_currency,
                                                      const std::filesystem::path& path) {
  VEK_TRY(data::import::check_regular_file(path));
  const uint64_t file_size = file_size_of(path);
  if (detect_kind(read_head(path), path) == StatementKind::Ofx) {
    VEK_TRY(auto statement, data::import_ofx::read_statement(path));
    // The null text marks a statement without columns to map: apply_column_map turns such a
    // request away.
    return StatementFile{std::move(statement), nullptr, file_size};
  }

  VEK_TRY(const std::string bytes, data::import::read_statement_bytes(path));
  // Taken over the bytes as read, before a mark is dropped or text decoded.
  const std::string fingerprint = data::sha256_hex(bytes);
  data::DecodedText decoded = decode_csv_text(bytes);
  auto text = std::make_shared<const std::string>(std::move(decoded.text));
  // Read as a table, binary bytes give rows of noise, each skipped as unreadable.
  if (data::import::holds_binary(*text))
    return Err(core::CoreError::invalid_input(std::string(data::import::kNotText)));
  const std::string source_name = data::import::statement_source_name(path);

  data::import_csv::ReaderOptions options{core::CsvColumnMap::defaults(),
                                          data::import_csv::unnamed_account_key(source_name), base_currency};
  core::ParsedStatement statement =
      data::import_csv::parse_statement(options, *text, source_name, fingerprint);
  if (statement.header) {
    // The map is looked up by the header's columns, known only once the file has been parsed. So
    // the default map reads it first, and that result stands if none was remembered.
    if (auto remembered = data::import_csv::remembered_column_map(repo, statement.header->columns)) {
      options.column_map = std::move(*remembered);
      statement = data::import_csv::parse_statement(options, *text, source_name, fingerprint);
    }
  }
  // Not a table the reader knows, nor a line it tried and could not use: saying why beats an
  // empty statement.
  if (!statement.header && statement.rows.empty() && statement.holdings.empty() && statement.skipped == 0)
    return Err(core::CoreError::invalid_input(std::string(kNoStatement)));
  // Set last, as the second parse replaces the whole statement.
  statement.encoding = decoded.encoding;
  statement.bytes_not_text = decoded.bytes_not_text;
  return StatementFile{std::move(statement), std::move(text), file_size};
}

}  // namespace vek::app::import_flow
