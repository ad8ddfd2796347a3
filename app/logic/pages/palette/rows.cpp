#include "app/logic/pages/palette/rows.h"

#include <utility>

#include "core/unicode.h"

namespace vek::app::palette {

namespace {
// The first `n` scalars as positions 0 .. n - 1.
std::vector<size_t> leading_positions(size_t n) {
  std::vector<size_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = i;
  return out;
}
}  // namespace

std::optional<size_t> ordinal_of(const PaletteRow& row) {
  if (const auto* item = std::get_if<row::Item>(&row)) return item->ordinal;
  if (const auto* symbol = std::get_if<row::Symbol>(&row)) return symbol->ordinal;
  if (const auto* choice = std::get_if<row::Choice>(&row)) return choice->ordinal;
  return std::nullopt;
}

std::string more_text(size_t count) { return more_text(count, false); }

std::string more_text(size_t count, bool at_least) {
  return "+" + std::to_string(count) + (at_least ? "+" : "") + " more, keep typing";
}

std::optional<EntryScore> score_entry(std::string_view title, std::string_view keywords,
                                      std::string_view query) {
  if (query.empty()) return EntryScore{};
  if (core::unicode::count_scalars(query) >= 3) {
    if (auto m = core::fuzzy::aligned_match(query, title, kPaletteWeights))
      return EntryScore{m->score, std::move(m->positions)};
    if (keywords.empty()) return std::nullopt;
    if (auto s = core::fuzzy::aligned_score(query, keywords, kPaletteWeights))
      return EntryScore{static_cast<int64_t>(*s) * 6 / 10, {}, true};
    return std::nullopt;
  }
  const std::string q = core::unicode::to_lower(query);
  const std::string t = core::unicode::to_lower(title);
  if (t.starts_with(q)) return EntryScore{1000, leading_positions(core::unicode::count_scalars(q))};
  if (t.find(q) != std::string::npos) return EntryScore{300, {}};
  if (!keywords.empty() && core::unicode::to_lower(keywords).find(q) != std::string::npos)
    return EntryScore{100, {}, true};
  return std::nullopt;
}

PaletteResults finish_entries(std::vector<PaletteRow> rows) {
  PaletteResults out;
  if (rows.empty()) {
    out.rows.push_back(row::Message{"No matches, keep typing."});
    return out;
  }
  for (PaletteRow& r : rows)
    if (auto* choice = std::get_if<row::Choice>(&r)) choice->ordinal = out.selectable++;
  out.rows = std::move(rows);
  return out;
}

}  // namespace vek::app::palette
