#include "data/import_csv/reader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/unicode.h"
#include "data/import_commit/basis_rebuild.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/csv_record.h"
#include "data/import_csv/dates.h"
#include "data/import_csv/holdings.h"
#include "data/import_csv/ibkr.h"
#include "data/import_csv/layout.h"
#include "data/import_csv/log_target.h"
#include "data/import_csv/transactions.h"
#include "log/log.h"

namespace vek::data::import_csv {

namespace {

constexpr size_t kIbkrProbeLines = 40;
constexpr size_t kHeaderSearchLines = 6;

struct TextLine {
  std::string_view text;  // without its terminator
  size_t offset = 0;      // where the line starts in the file text
  uint64_t number = 1;    // 1-based
};

// Records cut at line feeds, carriage returns followed by a feed, and lone carriage returns
// (as older spreadsheet programs end lines) outside quotes, the way the record reader cuts
// them; each numbered by the line it starts on.
std::vector<TextLine> reader_lines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t pos = 0;
  uint64_t number = 1;
  while (pos <= text.size()) {
    const RecordSpan span = record_span(text, pos);
    const bool last = span.next == span.end;
    const std::string_view line = text.substr(pos, span.end - pos);
    if (!(last && line.empty() && pos == text.size() && pos != 0)) lines.push_back({line, pos, number});
    if (last) break;
    pos = span.next;
    number += span.lines;
  }
  return lines;
}

bool blank_line(std::string_view line) { return core::unicode::trim(line).empty(); }

bool is_ibkr(const std::vector<TextLine>& lines) {
  static constexpr std::string_view kStarts[] = {"Statement,Header,", "Trades,Header,",
                                                 "Open Positions,Header,", "Account Information,Header,"};
  for (size_t i = 0; i < lines.size() && i < kIbkrProbeLines; ++i) {
    std::string_view line = lines[i].text;
    while (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (std::ranges::any_of(kStarts, [&](std::string_view s) { return line.starts_with(s); })) return true;
  }
  return false;
}

enum class TableKind : uint8_t { Transactions, Holdings };

std::optional<TableKind> header_kind(const ColumnAssignment& a) {
  if (a.has(CsvField::Date) && (a.has(CsvField::Action) || a.has(CsvField::Description)) &&
      (a.has(CsvField::Quantity) || a.has(CsvField::Amount)))
    return TableKind::Transactions;
  if (!a.has(CsvField::Date) && a.has(CsvField::Symbol) && a.has(CsvField::Quantity))
    return TableKind::Holdings;
  return std::nullopt;
}

// The reader splits cells at commas; a file whose header splits at another character reads
// no table, and says which character it found instead.
constexpr std::array<char, 3> kOtherSeparators = {';', '\t', '|'};

std::vector<std::string> cells_split_at(std::string_view line, char separator) {
  std::vector<std::string> cells;
  for (size_t start = 0;;) {
    const size_t end = line.find(separator, start);
    cells.emplace_back(clean_cell(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return cells;
    start = end + 1;
  }
}

// The separator other than a comma at which the line `h` reads as a header. A header in
// column names Vek does not know (another language's "Datum;Aktion;…") is found by its
// shape: it and the line under it split at that character into the same cells, three or
// more, and more of them than at commas.
std::optional<char> other_separator(const std::vector<TextLine>& lines, size_t h, size_t end,
                                    const core::CsvColumnMap& map) {
  const std::string_view line = lines[h].text;
  const std::string_view next = h + 1 < end ? lines[h + 1].text : std::string_view();
  for (const char separator : kOtherSeparators) {
    if (line.find(separator) == std::string_view::npos) continue;
    const std::vector<std::string> cells = cells_split_at(line, separator);
    if (cells.size() >= 2 && header_kind(layout::assign_columns(cells, map))) return separator;
    if (cells.size() < 3 || next.empty() || cells_split_at(next, separator).size() != cells.size()) continue;
    const auto at_commas = split_line(line);
    if (!at_commas || at_commas->size() < cells.size()) return separator;
  }
  return std::nullopt;
}

std::string separator_name(char separator) {
  if (separator == '\t') return "tabs";
  return "\"" + std::string(1, separator) + "\"";
}

bool ascii_case_find(std::string_view haystack, std::string_view needle, size_t& at) {
  const std::string lower = core::unicode::ascii_lower(haystack);
  at = lower.find(needle);
  return at != std::string::npos;
}

// The day a positions export says its positions hold, from a line of one cell (a title or
// a footer): what follows "as of", "downloaded" or "generated", read at each comma-separated
// piece from its first three, two or one words, so the time that may come before or after
// the day does not hide it ("as of 12:52 PM ET, 2023/04/23", "Generated at Jun 28 2024 04:05 PM
// ET", "Date downloaded 06/28/2024 4:05 PM ET").
std::optional<core::Date> stated_positions_day(const std::vector<TextLine>& lines) {
  static constexpr std::string_view kMarkers[] = {"as of ", "downloaded ", "generated "};
  for (const TextLine& line : lines) {
    // Most lines are a table's rows and name none: looked for before the line is split.
    const std::string lower = core::unicode::ascii_lower(line.text);
    if (std::ranges::none_of(kMarkers,
                             [&](std::string_view m) { return lower.find(m) != std::string::npos; }))
      continue;
    const auto cells = split_line(line.text);
    if (!cells) continue;
    std::string_view only;
    size_t filled = 0;
    for (const std::string& cell : *cells) {
      if (core::unicode::trim(cell).empty()) continue;
      only = cell;
      ++filled;
    }
    if (filled != 1) continue;
    for (std::string_view marker : kMarkers) {
      size_t at = 0;
      if (!ascii_case_find(only, marker, at)) continue;
      std::string_view rest = core::unicode::trim(only.substr(at + marker.size()));
      for (std::string_view word : {std::string_view("at "), std::string_view("on ")})
        if (core::unicode::ascii_lower(rest.substr(0, word.size())) == word) rest.remove_prefix(word.size());
      while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view piece = core::unicode::trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::vector<size_t> ends;  // where each of the first three words ends
        for (size_t i = 0; i <= piece.size() && ends.size() < 3; ++i)
          if ((i == piece.size() || piece[i] == ' ') && i > 0 && piece[i - 1] != ' ') ends.push_back(i);
        for (auto end = ends.rbegin(); end != ends.rend(); ++end)
          if (const auto day = parse_date(piece.substr(0, *end))) return day;
      }
    }
  }
  return std::nullopt;
}

// Figures written with a dollar sign ("$48.08", a column titled "Value $") are dollars:
// read in a base currency of another sign, they would be stored in it at the same figure.
bool writes_dollars(const std::vector<TextLine>& lines) {
  for (const TextLine& line : lines) {
    if (line.text.find('$') == std::string_view::npos) continue;
    const auto cells = split_line(line.text);
    if (!cells) continue;
    for (const std::string& cell : *cells) {
      const std::string_view c = core::unicode::trim(cell);
      if (c.find('$') == std::string_view::npos) continue;
      if (c.ends_with('$') || c.find("($)") != std::string_view::npos || parse_number(c)) return true;
    }
  }
  return false;
}

// A block with no header among its first lines whose rows a header would have read: one
// that splits its columns at another character than a comma, or one whose header comes
// later. Each line under that header is a row not read, said with the reason; false when
// the block is neither.
bool explain_unread_block(const std::vector<TextLine>& lines, size_t first, size_t end,
                          const core::CsvColumnMap& map, StatementDraft& draft) {
  auto not_read = [&](size_t header, const std::string& why) {
    for (size_t k = header + 1; k < end; ++k)
      draft.builder.push_warning("line " + std::to_string(lines[k].number) + ": not read, as " + why);
  };
  for (size_t h = first; h < end && h < first + kHeaderSearchLines; ++h) {
    if (const auto separator = other_separator(lines, h, end, map)) {
      not_read(h, "its columns are separated by " + separator_name(*separator) +
                      ", and Vek reads columns separated by commas");
      return true;
    }
  }
  for (size_t h = first + kHeaderSearchLines; h < end; ++h) {
    const auto cells = split_line(lines[h].text);
    if (!cells || !header_kind(layout::assign_columns(*cells, map))) continue;
    not_read(h, "its header, on line " + std::to_string(lines[h].number) + ", is below the first " +
                    std::to_string(kHeaderSearchLines) + " lines of its table, where a header is looked for");
    return true;
  }
  return false;
}

// What keeps a header from being read, in the person's words: what a table needs, what this
// one has by the names it gives it, and what it lacks.
std::string unread_header_text(uint64_t line, const ColumnAssignment& columns,
                               const std::vector<std::string>& cells) {
  const auto named = [&](CsvField field, std::string_view what) -> std::string {
    const auto column = columns[field];
    if (!column || *column >= cells.size()) return {};
    return std::string(what) + " (\"" + cells[*column] + "\")";
  };
  std::vector<std::string> found;
  for (const auto& [field, what] :
       std::initializer_list<std::pair<CsvField, std::string_view>>{{CsvField::Date, "a date"},
                                                                    {CsvField::Action, "an action"},
                                                                    {CsvField::Description, "a description"},
                                                                    {CsvField::Quantity, "a quantity"},
                                                                    {CsvField::Amount, "an amount"},
                                                                    {CsvField::Symbol, "a symbol"}})
    if (std::string one = named(field, what); !one.empty()) found.push_back(std::move(one));
  std::vector<std::string> missing;
  if (!columns.has(CsvField::Date)) missing.emplace_back("a date");
  if (!columns.has(CsvField::Action) && !columns.has(CsvField::Description))
    missing.emplace_back("an action or a description");
  if (!columns.has(CsvField::Quantity) && !columns.has(CsvField::Amount))
    missing.emplace_back("a quantity or an amount");
  const auto listed = [](const std::vector<std::string>& items, std::string_view last) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
      text += (i == 0 ? "" : i + 1 == items.size() ? std::string(last) : ", ") + items[i];
    return text;
  };
  const std::string at = "line " + std::to_string(line) + ": ";
  if (found.empty()) {
    std::vector<std::string> names;
    for (size_t i = 0; i < cells.size() && i < 8; ++i) names.push_back("\"" + cells[i] + "\"");
    return at +
           "no column of this header is one Vek reads: a table of transactions needs a date, an action or a "
           "description, and a quantity or an amount; this one has " +
           listed(names, " and ") + (cells.size() > 8 ? " and more" : "");
  }
  return at + "this header has no column Vek reads as " + listed(missing, " and none as ") +
         ", which a table of transactions needs; it has " + listed(found, " and ");
}

}  // namespace

std::string unnamed_account_key(std::string_view source_name) {
  const std::string_view stem =
      core::unicode::trim(source_name.substr(0, std::min(source_name.rfind('.'), source_name.size())));
  return stem.empty() ? std::string("default") : std::string(stem);
}

std::optional<std::string> account_from_line(std::string_view line) {
  size_t at = 0;
  if (ascii_case_find(line, " as of ", at)) line = line.substr(0, at);
  std::optional<std::string> found;
  std::string word;
  auto close_word = [&] {
    std::string reduced;
    int digits = 0;
    for (char c : word) {
      const bool digit = c >= '0' && c <= '9';
      if (digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) reduced.push_back(c);
      if (digit) ++digits;
    }
    if (digits >= 3) found = std::move(reduced);
    word.clear();
  };
  for (char c : line) {
    const bool separator = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
                           c == ',' || c == ';' || c == ':' || c == '(' || c == ')' || c == '"';
    if (separator)
      close_word();
    else
      word.push_back(c);
  }
  close_word();
  return found;
}

core::ParsedStatement parse_statement(const ReaderOptions& given, std::string_view text,
                                      std::string source_name, std::string file_sha256) {
  StatementDraft draft{StatementBuilder("csv", std::move(file_sha256), std::move(source_name))};
  const std::vector<TextLine> lines = reader_lines(text);
  ReaderOptions options = given;
  const bool dollars = writes_dollars(lines);
  if (!core::symbol(options.default_currency).ends_with('$') && dollars)
    options.default_currency = core::Currency::USD;
  std::string layout_key = "generic";

  if (is_ibkr(lines)) {
    read_ibkr(text, options.default_account, options.default_currency, draft);
    layout_key = "ibkr";
  } else {
    std::optional<std::string> block_account;
    struct Continuation {
      std::string header_line;
      size_t cells = 0;
      TableKind kind = TableKind::Transactions;
    };
    std::optional<Continuation> context;
    bool explained = false;  // a block said why its rows were not read

    for (size_t i = 0; i < lines.size();) {
      if (blank_line(lines[i].text)) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < lines.size() && !blank_line(lines[end].text)) ++end;
      const TextLine& last = lines[end - 1];
      const std::string_view block =
          text.substr(lines[i].offset, last.offset + last.text.size() - lines[i].offset);

      bool read = false;
      for (size_t h = i; h < end && h < i + kHeaderSearchLines && !read; ++h) {
        const auto cells = split_line(lines[h].text);
        if (!cells) continue;
        const ColumnAssignment columns = layout::assign_columns(*cells, options.column_map);
        if (const auto kind = header_kind(columns)) {
          if (const auto preset = layout::detect_preset(*cells); preset && layout_key == "generic")
            layout_key = std::string(*preset);
          draft.builder.record_header(layout::describe_header(columns, *cells));
          const TableText table{
              text.substr(lines[h].offset, block.size() - (lines[h].offset - lines[i].offset)),
              lines[h].number};
          if (*kind == TableKind::Transactions)
            read_transactions(options, table, columns, block_account, draft);
          else
            read_holdings(options, table, columns, block_account, draft);
          context = Continuation{std::string(lines[h].text), cells->size(), *kind};
          read = true;
        } else if (core::unicode::ascii_lower(lines[h].text).find("account") != std::string::npos) {
          if (auto account = account_from_line(lines[h].text)) block_account = std::move(account);
        }
      }

      if (!read) {
        bool continued = false;
        if (context && context->cells >= 2) {
          const auto first = split_line(lines[i].text);
          if (first && (first->size() == context->cells || first->size() + 1 == context->cells) &&
              std::ranges::any_of(*first, [](const std::string& c) { return parse_number(c).has_value(); })) {
            const std::string joined = context->header_line + "\n" + std::string(block);
            const auto header_cells = split_line(context->header_line);
            const ColumnAssignment columns = layout::assign_columns(
                header_cells ? *header_cells : std::vector<std::string>{}, options.column_map);
            const TableText table{joined, lines[i].number - 1};
            if (context->kind == TableKind::Transactions)
              read_transactions(options, table, columns, block_account, draft);
            else
              read_holdings(options, table, columns, block_account, draft);
            continued = true;
          }
        }
        if (!continued) {
          context.reset();
          if (explain_unread_block(lines, i, end, options.column_map, draft)) {
            explained = true;
          } else {
            log::debug(kLogTarget, "csv import: skipped a block with no recognisable header",
                       {{"bytes", std::to_string(block.size())}});
          }
        }
      }
      i = end;
    }

    // No table under these columns (a mapping that points no column at the date, say): the
    // first line of two cells or more stands as the header, so that a review can map it
    // again, and every line of its block below it is a row that was not read.
    for (size_t head = 0; head < lines.size() && !draft.builder.has_header() && !explained; ++head) {
      if (blank_line(lines[head].text)) continue;
      const auto cells = split_line(lines[head].text);
      if (!cells || cells->size() < 2) continue;
      const ColumnAssignment columns = layout::assign_columns(*cells, options.column_map);
      draft.builder.record_header(layout::describe_header(columns, *cells));
      draft.builder.push_note(unread_header_text(lines[head].number, columns, *cells));
      for (size_t k = head + 1; k < lines.size() && !blank_line(lines[k].text); ++k)
        draft.builder.push_warning("line " + std::to_string(lines[k].number) +
                                   ": not read, as its header on line " + std::to_string(lines[head].number) +
                                   " names no table Vek reads");
    }
  }

  // One time for every position: the end of the day the export says they hold, else of the
  // latest trade day, never past now.
  const std::optional<core::Date> stated = layout_key == "ibkr" ? std::nullopt : stated_positions_day(lines);
  const std::optional<core::Date> latest = stated ? stated : draft.builder.latest_trade_date();
  const core::Instant now = core::now_utc();
  core::Instant latest_end = now;
  // Compared as dates first: a day far in the future does not fit the clock's range.
  if (latest && *latest < core::utc_date(now))
    latest_end = core::Instant(std::chrono::sys_days(*latest)) + std::chrono::seconds(86399);
  const core::LocalDateTime as_of(latest_end.time_since_epoch());
  if (layout_key != "ibkr") draft.builder.settle_cash(as_of);
  core::ParsedStatement statement = std::move(draft.builder).finish(layout_key);
  if (layout_key != "ibkr")
    for (core::StatementHolding& h : statement.holdings) h.as_of = as_of;
  // Read as US dollars for their signs: the statement says so, and the review with it, in a
  // US dollar base currency as in any other. Another dollar base reads "$" as its own, which
  // the file does not name.
  const auto in_dollars = [](const auto& entries) {
    return std::ranges::all_of(entries, [](const auto& e) { return e.currency == core::Currency::USD; });
  };
  if (dollars && options.default_currency == core::Currency::USD && !statement.currency &&
      in_dollars(statement.rows) && in_dollars(statement.holdings))
    statement.currency = core::Currency::USD;
  import_commit::combine_positions(statement.holdings);
  import_commit::price_by_market_value(statement.holdings);
  if (std::ranges::find(statement.accounts, options.default_account) != statement.accounts.end())
    statement.unnamed_account = options.default_account;
  import_commit::rebuild_cost_basis(statement.rows, statement.holdings);
  return statement;
}

}  // namespace vek::data::import_csv
