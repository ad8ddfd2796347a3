/*
 * Turns raw statement cells into header keys, symbols, currencies and exact decimals. Currency,
 * header and number cells first lose their outer blanks and quotes in clean_cell, and
 * is_placeholder then rules out the texts that mean "no value". Numbers take a single path,
 * read_number, so the value from parse_number and the reason from refusal_clause cannot disagree
 * about a cell. Nothing is kept between calls: column assignment works on a slot and a taken list
 * the caller owns. Functions that return a string_view point into the caller's text, which must
 * outlive the result.
 */
#include "data/import_csv/cells.h"

#include <array>

#include "core/amount_input.h"
#include "core/import.h"
#include "core/unicode.h"
#include "data/import/figures.h"

namespace vek::data::import_csv {
namespace {

// The empty text has to stay in this list: read_number calls back() on a cell right after
// is_placeholder has let it through.
constexpr std::array<std::string_view, 12> kPlaceholders = {"",    "-",   "--",   "---",  "na",   "NA",
                                                            "n/a", "N/A", "null", "NULL", "none", "None"};
// Compared with the upper-cased group, so "(Cash)" is excluded as well as "(CASH)".
constexpr std::array<std::string_view, 5> kNotTickers = {"LT", "ST", "CASH", "SHORT", "MARGIN"};
constexpr size_t kMaxHoldingSymbolBytes = 24;
constexpr size_t kMaxParenTickerBytes = 10;

struct CellScalar {
  char32_t c;
  size_t len;
};

// One scalar of UTF-8 text; a malformed byte reads as U+FFFD of length 1.
CellScalar cell_scalar_at(std::string_view t, size_t i) {
  auto b = static_cast<unsigned char>(t[i]);
  if (b < 0x80) return {b, 1};
  // The lead byte gives the length. Continuation bytes (0x80 to 0xBF) cannot start a scalar and
  // get 0, which the next line treats as malformed.
  size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // A sequence cut off by the end of the text counts as one bad byte, so the loop below never
  // reads past the end and callers still advance.
  if (len == 0 || i + len > t.size()) return {0xFFFD, 1};
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for lengths 2, 3 and 4. For E2 82
  // AC the mask is 0x0F, leaving 2, and the two continuation bytes bring it to 0x20AC.
  char32_t c = b & (0x3F >> (len - 1));
  for (size_t k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(t[i + k]);
    if ((cb & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (cb & 0x3F);
  }
  return {c, len};
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The second trim is needed because quotes can enclose blanks: the cell `" 12 "` is still " 12 "
// once its quotes are gone. A cell of nothing but quotes comes out empty.
std::string_view clean_cell(std::string_view cell) {
  std::string_view t = core::unicode::trim(cell);
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  return core::unicode::trim(t);
}

// Expects the output of clean_cell; blanks or quotes around "N/A" would keep it from matching.
bool is_placeholder(std::string_view cleaned) {
  for (std::string_view p : kPlaceholders)
    if (cleaned == p) return true;
  return false;
}

bool has_white_space(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    CellScalar s = cell_scalar_at(text, i);
    if (core::unicode::is_white_space(s.c)) return true;
    i += s.len;
  }
  return false;
}

std::string_view first_word(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    CellScalar s = cell_scalar_at(text, i);
    if (core::unicode::is_white_space(s.c)) return text.substr(0, i);
    i += s.len;
  }
  return text;
}

std::optional<core::Currency> parse_currency(std::string_view cell) {
  std::string_view t = clean_cell(cell);
  if (is_placeholder(t)) return std::nullopt;
  // The qualified name picks the core parser; unqualified, this function would call itself.
  return core::parse_currency(t);
}

std::string normalize_header(std::string_view cell) {
  std::string out;
  // A separator is only noted here and written when the next word character arrives. Runs of
  // blanks and dots therefore become one space, and none is left at the end. Other punctuation
  // joins its neighbours: "Trade-Date" gives "tradedate".
  bool pending_space = false;
  for (char c : clean_cell(cell)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool word_char = is_ascii_letter(c) || is_ascii_digit(c) || c == '&' || c == '/';
    if (word_char) {
      if (pending_space && !out.empty()) out.push_back(' ');
      pending_space = false;
      out.push_back(c);
    } else if (c == ' ' || c == '.') {
      pending_space = true;
    }
    // Everything else, non-ASCII bytes included, is dropped without splitting words.
  }
  return out;
}

std::vector<std::string> normalize_headers(std::span<const std::string> record) {
  std::vector<std::string> keys;
  keys.reserve(record.size());
  for (const std::string& cell : record) keys.push_back(normalize_header(cell));
  return keys;
}

std::string_view cell_by_header(std::span<const std::string> keys, std::span<const std::string> cells,
                                std::string_view wanted) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != wanted) continue;
    // The first column with the key decides even when the row is too short to reach it; a later
    // column of the same name is not consulted.
    return i < cells.size() ? std::string_view(cells[i]) : std::string_view();
  }
  return {};
}

void assign_column(std::span<const std::string> keys, std::optional<size_t>& slot, std::string_view synonym,
                   std::vector<bool>& taken) {
  // A filled slot stays as it is, so a caller that tries several synonyms in turn gives priority
  // to the earlier ones.
  if (slot) return;
  std::string key = normalize_header(synonym);
  for (size_t i = 0; i < keys.size(); ++i) {
    bool is_taken = i < taken.size() && taken[i];
    if (is_taken || keys[i] != key) continue;
    // The caller may pass a list shorter than the header, even an empty one. Growing it to the
    // full header width makes the write to taken[i] below valid.
    if (taken.size() <= i) taken.resize(keys.size(), false);
    slot = i;
    taken[i] = true;
    return;
  }
}

std::optional<std::string> symbol_before_paren(std::string_view cell) {
  // Without a parenthesis, find gives npos and substr keeps the whole cell, so a bare "AAPL" reads
  // too. A cell that starts with "(" leaves nothing and gives none.
  std::string_view t = core::unicode::trim(cell.substr(0, cell.find('(')));
  if (t.empty() || has_white_space(t)) return std::nullopt;
  return core::import::normalize_symbol_cell(t);
}

std::optional<std::string> holding_symbol(std::string_view cell) {
  while (!cell.empty() && cell.back() == '*') cell.remove_suffix(1);
  auto symbol = core::import::normalize_symbol_cell(cell);
  if (!symbol || symbol->empty() || symbol->size() > kMaxHoldingSymbolBytes || has_white_space(*symbol))
    return std::nullopt;
  // One letter or digit is enough; a cell of punctuation alone is no symbol.
  for (char c : *symbol)
    if (is_ascii_letter(c) || is_ascii_digit(c)) return symbol;
  return std::nullopt;
}

std::optional<std::string> symbol_fault(std::string_view cell) {
  while (!cell.empty() && cell.back() == '*') cell.remove_suffix(1);
  const auto symbol = core::import::normalize_symbol_cell(cell);
  // The tests below repeat the conditions of holding_symbol in the same order, so a condition
  // added there needs its own message here. Otherwise it would end up under the last one, which is
  // returned without a test.
  if (!symbol || symbol->empty() || holding_symbol(cell)) return std::nullopt;
  if (symbol->size() > kMaxHoldingSymbolBytes)
    return "a symbol is at most " + std::to_string(kMaxHoldingSymbolBytes) + " characters; this one has " +
           std::to_string(core::unicode::count_scalars(*symbol));
  if (has_white_space(*symbol)) return std::string("a symbol holds no spaces");
  return std::string("a symbol holds a letter or a digit");
}

std::optional<std::string> ticker_in_parens(std::string_view description) {
  std::optional<std::string> found;
  size_t pos = 0;
  while (true) {
    size_t open = description.find('(', pos);
    if (open == std::string_view::npos) break;
    size_t close = description.find(')', open + 1);
    // An opening parenthesis that never closes ends the search, and what was found before it
    // stands.
    if (close == std::string_view::npos) break;
    pos = close + 1;
    std::string_view inner = core::unicode::trim(description.substr(open + 1, close - open - 1));
    if (inner.size() > kMaxParenTickerBytes) continue;
    bool allowed = true, marked = false;
    for (char c : inner) {
      allowed = allowed && (is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '/');
      // At least one capital or digit is required, so a remark such as "(the)" is passed over, as
      // is an empty group.
      marked = marked || (c >= 'A' && c <= 'Z') || is_ascii_digit(c);
    }
    if (!allowed || !marked) continue;
    std::string upper = core::unicode::ascii_upper(inner);
    bool excluded = false;
    for (std::string_view word : kNotTickers) excluded = excluded || upper == word;
    // An excluded group leaves the earlier find in place: "APPLE INC (AAPL) (Cash)" still gives
    // AAPL.
    if (!excluded) found = std::move(upper);
  }
  return found;
}

namespace {

// The cell's number, or why it is none: a refusal the window's amount fields would give
// too, else none (no number at all).
Result<core::Decimal, std::optional<core::amount_input::AmountRefusal>> read_number(std::string_view cell) {
  using Refused = std::optional<core::amount_input::AmountRefusal>;
  std::string_view t = clean_cell(cell);
  // An empty Refused means "no number at all", about which refusal_clause says nothing; a filled
  // one carries a reason to show.
  if (is_placeholder(t) || t.back() == '%') return Err(Refused{});
  bool negative = false;
  // Both parentheses and a minus set the same flag and neither toggles it, so "(-5)" is -5, not 5.
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    negative = true;
    t = core::unicode::trim(t.substr(1, t.size() - 2));
  }

  std::string kept;
  kept.reserve(t.size());
  // Letters stand for a currency code ("USD 100", "100.00 CAD"): one word of three, before
  // or after every digit. Any other letter ("1e400", "0x10") makes the cell no number:
  // dropping it would read a different one.
  bool code_seen = false, digits_before_code = false;
  for (size_t i = 0; i < t.size();) {
    char c = t[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (is_ascii_letter(c)) {
        size_t end = i;
        while (end < t.size() && is_ascii_letter(t[end])) ++end;
        // A second code is refused along with words of other lengths, so "USD 100 CAD" is no
        // number.
        if (end - i != 3 || code_seen) return Err(Refused{});
        code_seen = true;
        // Remembers on which side of the code the digits stand. "100 USD" sets it, and a digit
        // after that is refused below, so "100 USD 5" does not run together as 1005.
        digits_before_code = kept.find_first_of("0123456789") != std::string::npos;
        i = end;
        continue;
      }
      ++i;
      if (c == '-') {
        // The sign is kept apart from the digits, which lets a trailing minus work: "12-" gives
        // -12.
        negative = true;
      } else if (c != '$' && c != '\'' && c != '+') {
        if (is_ascii_digit(c) && code_seen && digits_before_code) return Err(Refused{});
        // Spaces stay: one between digits may only group them in threes.
        kept.push_back(c);
      }
      continue;
    }
    CellScalar s = cell_scalar_at(t, i);
    switch (s.c) {
      case 0x2013:  // en dash
      case 0x2212:  // minus sign
        negative = true;
        break;
      case 0x00A0:  // no-break space, a space to the digits
        kept.push_back(' ');
        break;
      case 0x00A3:  // pound sign
      case 0x00A5:  // yen sign
      case 0x20AC:  // euro sign
        break;
      // Unknown characters are kept on purpose: their bytes fail the digit check further down and
      // the cell is refused, whereas dropping them would let it read as a number.
      default: kept.append(t.substr(i, s.len));
    }
    i += s.len;
  }
  // Only signs or a code were there, as in "$" or "USD".
  if (kept.empty()) return Err(Refused{});

  size_t last_dot = kept.rfind('.'), last_comma = kept.rfind(',');
  bool has_dot = last_dot != std::string::npos, has_comma = last_comma != std::string::npos;
  std::string plain;
  plain.reserve(kept.size());
  if (has_dot && has_comma) {
    // When both marks occur, the later one is the decimal mark and the other groups. "1.234,56"
    // has its comma last and becomes 1234.56; "1,234.56" gives the same value.
    char decimal_mark = last_comma > last_dot ? ',' : '.';
    for (char c : kept) {
      if (c == decimal_mark)
        plain.push_back('.');
      else if (c != ',' && c != '.')
        plain.push_back(c);
    }
  } else if (has_comma) {
    // A lone comma before one or two digits can only be a decimal comma ("12,5" is twelve
    // and a half where commas mark decimals, and no grouping anywhere); before three it
    // groups thousands.
    const size_t after = kept.size() - last_comma - 1;
    // A second comma rules out a decimal comma, so "1,234,567" becomes 1234567.
    bool decimal_comma = kept.find(',') == last_comma && (after == 1 || after == 2);
    for (char c : kept) {
      if (c != ',')
        plain.push_back(c);
      else if (decimal_comma)
        plain.push_back('.');
    }
  } else {
    // With no comma, a dot is taken as the decimal point: "1.234" is a little over one, not a
    // thousand.
    plain = std::move(kept);
  }

  // Leaves only digits, points and spaces for read_amount; a stray parenthesis or slash ends here
  // as no number.
  for (char c : plain)
    if (!is_ascii_digit(c) && c != '.' && c != ' ') return Err(Refused{});
  // The exact reading the window's amount fields give, the decimal mark settled above.
  auto value = core::amount_input::read_amount(plain, core::amount_input::DecimalMark::Point);
  if (!value) {
    const core::amount_input::AmountRefusal why = value.error();
    // These three refusals say only that the cell holds no readable number, so they are passed on
    // without a reason.
    const bool unsaid = why == core::amount_input::AmountRefusal::Empty ||
                        why == core::amount_input::AmountRefusal::NotANumber ||
                        why == core::amount_input::AmountRefusal::ControlCharacter;
    return Err(unsaid ? Refused{} : Refused{why});
  }
  // read_amount saw the digits alone, so the sign goes on last.
  return negative ? -*value : *value;
}

}  // namespace

std::optional<core::Decimal> parse_number(std::string_view cell) {
  auto value = read_number(cell);
  if (!value) return std::nullopt;
  return *value;
}

std::string refusal_clause(std::string_view cell) {
  auto value = read_number(cell);
  // Empty both for a cell that reads and for one refused without a reason, so a caller can append
  // the result unconditionally.
  if (value || !value.error()) return {};
  const std::optional<std::string> why =
      core::amount_input::amount_refusal_reason(*value.error(), core::amount_input::DecimalMark::Point);
  return why ? ": " + *why : std::string();
}

std::string amount_not_imported(std::string_view cell) {
  const std::string_view text = core::unicode::trim(cell);
  const std::optional<core::Decimal> amount = parse_number(text);
  if (!amount || amount->is_zero()) return {};
  // Passes on the trimmed text of the cell rather than the parsed value, so the message starts
  // from the broker's own notation.
  return import::amount_not_imported_text(text);
}

}  // namespace vek::data::import_csv
