#include "app/logic/main/mailbox/snapshot_apply.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/main/display/tag_helpers.h"

namespace vek::app::main {

namespace {
namespace snapshot_apply_detail {

constexpr std::string_view kEmptyChangeText = "$0.00 (0.00%)";
constexpr std::string_view kEmptyTotalText = "$0.00";

template <class T>
void set_if_changed(const state::Signal<T>& signal, T value) {
  const bool same = signal.with_untracked([&](const T& current) { return current == value; });
  if (!same) signal.set(std::move(value));
}

bool same_colors(const state::TagColorMap& a, const state::TagColorMap& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

std::vector<state::HoldingRow> holding_rows(const std::vector<state::PositionRow>& positions) {
  std::vector<state::HoldingRow> rows;
  rows.reserve(positions.size());
  for (const auto& p : positions)
    rows.push_back({p.security_id, p.account_id, p.account_name, p.symbol, p.name});
  return rows;
}

void apply_series(const state::AppState& s, const state::PortfolioSnapshot& snap) {
  if (s.history.series_version.get_untracked() == snap.series_fingerprint) return;
  auto next =
      std::make_shared<std::map<state::SeriesKey, state::CachedSeries>>(*s.history.series.get_untracked());
  for (const auto& [name, points] : snap.series) {
    auto key = snapshot_series_key(name);
    if (!key) continue;
    (*next)[*key].points = points;
  }
  (*next)[benchmark_series_key(snap.benchmark_symbol)].points = snap.benchmark_series;
  s.history.series.set(std::move(next));
  s.history.series_version.set(snap.series_fingerprint);
}

}  // namespace snapshot_apply_detail
}  // namespace

std::optional<state::SeriesKey> snapshot_series_key(std::string_view name) {
  if (name == "total") return state::SeriesKey{state::SeriesKind::Total, {}};
  if (name == "__investment__") return state::SeriesKey{state::SeriesKind::Investment, {}};
  if (name.starts_with("__val__")) return std::nullopt;
  return state::SeriesKey{state::SeriesKind::Named, std::string(name)};
}

state::SeriesKey benchmark_series_key(std::string_view symbol) {
  return {state::SeriesKind::Benchmark, "__benchmark_" + std::string(symbol) + "__"};
}

state::SeriesKey security_series_key(std::string_view security_id) {
  return {state::SeriesKind::Security, std::string(security_id)};
}

void apply_portfolio_snapshot(const state::AppState& s, state::PortfolioSnapshot snapshot) {
  namespace d = snapshot_apply_detail;
  reactive::batch([&] {
    // Header texts are plain sets: cheap, and their views only re-read a string.
    s.portfolio.total_value_text.set(snapshot.texts.total_value.value_or(std::string(d::kEmptyTotalText)));
    s.portfolio.change_text.set(snapshot.texts.day_change.value_or(std::string(d::kEmptyChangeText)));
    s.portfolio.change_non_negative.set(snapshot.totals.day_change_non_negative);
    s.portfolio.snapshot_row_count.set(snapshot.positions.size());

    d::set_if_changed(s.portfolio.holding_rows, d::holding_rows(snapshot.positions));
    d::set_if_changed(s.portfolio.transaction_rows, snapshot.transaction_rows);

    state::TagColorMap colors = resolved_tag_colors(snapshot.tags);
    if (!d::same_colors(colors, s.subject.tag_colors.get_untracked()))
      s.subject.tag_colors.set(std::move(colors));
    d::set_if_changed(s.subject.tags, snapshot.tags);

    // The notes live in their own signals; the stored snapshot keeps none.
    d::set_if_changed(s.subject.notes, std::exchange(snapshot.notes, {}));
    d::set_if_changed(s.subject.agent_note_ids, std::exchange(snapshot.agent_note_ids, {}));

    d::apply_series(s, snapshot);
    d::set_if_changed(s.portfolio.portfolio_snapshot, std::move(snapshot));
  });
}

}  // namespace vek::app::main
