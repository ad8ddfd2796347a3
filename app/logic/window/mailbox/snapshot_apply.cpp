#include "app/logic/window/mailbox/snapshot_apply.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/display/display_text.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/notes_reads.h"
#include "core/siphash.h"
#include "data/repo/prices.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

namespace {

// What a holding's note says of a cost not each lot at its trade date's rate.
std::string_view cost_rate_note(core::CostRate rate) {
  switch (rate) {
    case core::CostRate::AsOf: return state::kCostAtAsOfRate;
    case core::CostRate::Today: return state::kCostAtTodaysRate;
    default: return state::kCostAtEarliestRate;
  }
}
bool same_colors(const state::TagColorMap& a, const state::TagColorMap& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

template <class Map>
bool same_lists(const Map& a, const Map& b) {
  if (a == b) return true;
  const size_t a_size = a ? a->size() : 0, b_size = b ? b->size() : 0;
  if (a_size != b_size) return false;
  if (a_size == 0) return true;
  for (const auto& [key, list] : *a) {
    auto other = b->find(key);
    if (other == b->end() || !list != !other->second) return false;
    if (list && *list != *other->second) return false;
  }
  return true;
}

// The rows the membership maps were last made from, and those maps; window's thread only.
struct MembershipsMade {
  uint64_t digest = 0;
  std::weak_ptr<const state::SymbolTagMap::element_type> symbols;
  std::weak_ptr<const state::TagMemberMap::element_type> members;
};
MembershipsMade& memberships_made() {
  static MembershipsMade made;
  return made;
}

uint64_t memberships_digest(const std::vector<data::repo::SecurityTagMembership>& rows) {
  core::SipHash13 h;
  h.feed_u64(rows.size());
  for (const auto& m : rows) {
    h.feed_u64(m.tag_id.str().size());
    h.feed(m.tag_id.str());
    h.feed_u64(m.security_id.str().size());
    h.feed(m.security_id.str());
  }
  const uint64_t out = h.finish();
  return out == 0 ? 1 : out;
}

// Both membership maps from the stored rows, each list in the rows' order. Rows equal to
// those the shown maps were made from (a new base currency, a quote) make none: at the
// largest portfolio, making and comparing them was part of the turn that takes new figures.
void apply_memberships(const state::SubjectState& subject,
                       const std::vector<data::repo::SecurityTagMembership>& rows) {
  MembershipsMade& made = memberships_made();
  const uint64_t digest = memberships_digest(rows);
  {
    const state::SymbolTagMap shown_symbols = subject.symbol_tags.get_untracked();
    const state::TagMemberMap shown_members = subject.tag_members.get_untracked();
    if (digest == made.digest && shown_symbols && shown_members && shown_symbols == made.symbols.lock() &&
        shown_members == made.members.lock())
      return;
  }
  std::unordered_map<core::SecurityId, std::vector<core::TagId>> by_security;
  std::unordered_map<core::TagId, std::vector<core::SecurityId>> by_tag;
  for (const auto& m : rows) {
    auto& tags = by_security[m.security_id];
    if (std::find(tags.begin(), tags.end(), m.tag_id) != tags.end()) continue;
    tags.push_back(m.tag_id);
    by_tag[m.tag_id].push_back(m.security_id);
  }
  std::remove_const_t<state::SymbolTagMap::element_type> symbols;
  for (auto& [security, tags] : by_security)
    symbols.emplace(security, std::make_shared<const std::vector<core::TagId>>(std::move(tags)));
  std::remove_const_t<state::TagMemberMap::element_type> members;
  for (auto& [tag, securities] : by_tag)
    members.emplace(tag, std::make_shared<const std::vector<core::SecurityId>>(std::move(securities)));
  auto symbol_map = std::make_shared<const decltype(symbols)>(std::move(symbols));
  auto member_map = std::make_shared<const decltype(members)>(std::move(members));
  if (!same_lists(symbol_map, subject.symbol_tags.get_untracked()))
    subject.symbol_tags.set(std::move(symbol_map));
  if (!same_lists(member_map, subject.tag_members.get_untracked()))
    subject.tag_members.set(std::move(member_map));
  made = {digest, subject.symbol_tags.get_untracked(), subject.tag_members.get_untracked()};
}

void apply_snapshot_series(const state::AppState& s, const state::PortfolioSnapshot& snap) {
  if (s.history.series_version.get_untracked() == snap.series_fingerprint) return;
  const state::SeriesCache before = s.history.series.get_untracked();
  auto next = before ? std::make_shared<state::SeriesMap>(*before) : std::make_shared<state::SeriesMap>();
  // A key's bars stay as they were; only its points are replaced.
  auto replace_points = [&](const state::SeriesKey& key, const state::DatedSeries& points) {
    const state::CachedSeries* published = state::find_series(before, key);
    state::CachedSeries entry;
    if (published) entry.bars = published->bars;
    entry.points = points;
    (*next)[key] = std::make_shared<const state::CachedSeries>(std::move(entry));
  };
  for (const auto& [name, points] : snap.series) {
    auto key = snapshot_series_key(name);
    if (!key) continue;
    replace_points(*key, points);
  }
  replace_points(benchmark_series_key(snap.benchmark_symbol), snap.benchmark_series);
  s.history.series.set(std::move(next));
  s.history.series_version.set(snap.series_fingerprint);
}

// The rows made ahead by the latest builds, newest last, with the wants the holdings table's
// guess found for them. A build the window never takes (one equal to what it shows) leaves
// its rows here until later builds push them out.
struct MadeAhead {
  uint64_t digest = 0;  // the positions'
  state::HoldingRows rows;
  std::shared_ptr<const components::table::WantsAhead> wants;
};
struct RowsAhead {
  std::mutex mu;
  std::vector<MadeAhead> made;
  const void* guess_owner = nullptr;
  std::shared_ptr<const HoldingWantsGuess> guess;
  // The rows the window took last and their wants; window's thread only.
  std::weak_ptr<const std::vector<state::HoldingRow>> taken;
  std::shared_ptr<const components::table::WantsAhead> taken_wants;
};
constexpr size_t kRowsAheadKept = 2;

RowsAhead& rows_ahead() {
  static RowsAhead slot;
  return slot;
}

std::optional<state::HoldingRows> take_rows_ahead(uint64_t digest) {
  if (digest == 0) return std::nullopt;
  RowsAhead& slot = rows_ahead();
  std::lock_guard lock(slot.mu);
  for (auto it = slot.made.begin(); it != slot.made.end(); ++it) {
    if (it->digest != digest) continue;
    state::HoldingRows rows = std::move(it->rows);
    slot.taken = rows.list();
    slot.taken_wants = std::move(it->wants);
    slot.made.erase(it);
    return rows;
  }
  return std::nullopt;
}
}  // namespace

void share_holding_wants_guess(const void* owner, std::shared_ptr<const HoldingWantsGuess> guess) {
  RowsAhead& slot = rows_ahead();
  std::shared_ptr<const HoldingWantsGuess> old;
  std::lock_guard lock(slot.mu);
  if (!guess && slot.guess_owner != owner) return;
  old = std::exchange(slot.guess, std::move(guess));
  slot.guess_owner = slot.guess ? owner : nullptr;
}

std::shared_ptr<const components::table::WantsAhead> holding_wants_made_ahead(
    const components::table::SharedList<state::HoldingRow>& rows) {
  RowsAhead& slot = rows_ahead();
  std::lock_guard lock(slot.mu);
  if (!rows || slot.taken.lock() != rows) return nullptr;
  return slot.taken_wants;
}

void make_holding_rows_ahead(const state::PortfolioSnapshot& snapshot) {
  const uint64_t digest = snapshot.digests.positions;
  if (digest == 0) return;
  MadeAhead made{digest, holding_rows(snapshot.positions), nullptr};
  std::shared_ptr<const HoldingWantsGuess> guess;
  {
    std::lock_guard lock(rows_ahead().mu);
    guess = rows_ahead().guess;
  }
  // At the largest portfolio the table's measure of ten thousand new rows was a fifth of the
  // window's turn that takes them: the guesses are found here, the few widest measured there.
  if (guess)
    made.wants = std::make_shared<const components::table::WantsAhead>(
        components::table::guess_wants(*guess, made.rows.rows()));
  std::vector<MadeAhead> dropped;
  {
    RowsAhead& slot = rows_ahead();
    std::lock_guard lock(slot.mu);
    std::erase_if(slot.made, [&](const MadeAhead& e) { return e.digest == digest; });
    slot.made.push_back(std::move(made));
    while (slot.made.size() > kRowsAheadKept) {
      dropped.push_back(std::move(slot.made.front()));
      slot.made.erase(slot.made.begin());
    }
  }
  // `dropped` and `guess` are freed here, outside the lock.
}

state::HoldingRows holding_rows(const std::vector<state::PositionRow>& positions) {
  std::vector<state::HoldingRow> rows;
  rows.reserve(positions.size());
  for (const auto& p : positions) {
    state::HoldingRow r;
    r.security_id = p.security_id;
    r.account_id = p.account_id;
    r.account_label = p.account_name;
    r.ticker = p.symbol;
    r.name = p.name;
    r.quantity = p.quantity_text;
    r.price = p.price_text;
    r.market_value = p.value_text;
    r.market_value_native = p.local_value_text;
    r.cost_basis = p.cost_text;
    if (p.shares_without_basis.is_positive() && p.cost)
      r.basis_note = core::money_fmt::quantity_text(p.shares_without_basis) +
                     " sh without a cost basis; the cost and the gain are of the other " +
                     core::money_fmt::quantity_text(p.quantity.abs() - p.shares_without_basis) + " sh";
    if (p.cost && p.cost_rate != core::CostRate::TradeDate) {
      if (!r.basis_note.empty()) r.basis_note += ". ";
      r.basis_note += cost_rate_note(p.cost_rate);
    }
    r.day_change = p.day_change_text;
    r.gain_loss = p.gain_text;
    r.gain_loss_pct = p.gain_pct_text;
    r.weight = p.weight_text;
    r.source = p.source;
    r.day_change_pct = p.day_change_pct;
    r.fx_missing = p.not_converted;
    r.day_direction = p.day_direction;
    r.gain_direction = p.gain_direction;
    r.currency = p.price_currency;
    r.asset_class_code = p.asset_class_code;
    r.account_color = p.account_color;
    state::HoldingFigures& f = r.figures;
    if (!p.quantity_text.empty()) f.quantity = p.quantity;
    if (!p.price_text.empty()) f.price = p.price;
    if (!p.value_text.empty()) f.market_value = p.value;
    if (!p.local_value_text.empty()) f.market_value_native = p.local_value;
    if (!p.cost_text.empty()) f.cost_basis = p.cost;
    if (!p.day_change_text.empty()) f.day_change = p.day_change;
    if (!p.gain_text.empty()) f.gain_loss = p.gain;
    if (!p.gain_pct_text.empty()) f.gain_loss_pct = p.gain_pct;
    if (!p.weight_text.empty()) f.weight = p.weight_pct;
    rows.push_back(std::move(r));
  }
  return state::HoldingRows(std::move(rows));
}

std::optional<state::SeriesKey> snapshot_series_key(std::string_view name) {
  if (name == "total") return state::SeriesKey{state::SeriesKind::Total, {}};
  if (name == "__investment__") return state::SeriesKey{state::SeriesKind::Investment, {}};
  if (name.starts_with("__val__") || name.starts_with("__held__") || name.starts_with("__base__"))
    return std::nullopt;
  return state::SeriesKey{state::SeriesKind::Named, std::string(name)};
}

state::SeriesKey benchmark_series_key(std::string_view symbol) {
  return {state::SeriesKind::Benchmark, data::repo::benchmark_series_id(symbol).str()};
}

state::SeriesKey security_series_key(std::string_view security_id) {
  return {state::SeriesKind::Security, std::string(security_id)};
}

namespace {
// A security's cached prices were read across the splits its ledger held when the worker
// read them: where those changed, its series goes, and a chart or page showing it asks for
// it again.
void drop_resplit_series(const state::AppState& s, const core::split_day::SplitDays& shown,
                         const core::split_day::SplitDays& next) {
  if (shown == next) return;
  const state::SeriesCache before = s.history.series.get_untracked();
  if (!before) return;
  std::shared_ptr<state::SeriesMap> kept;
  auto drop_if_changed = [&](const core::SecurityId& id) {
    const auto a = shown.find(id), b = next.find(id);
    if (a != shown.end() && b != next.end() && a->second == b->second) return;
    const state::SeriesKey key = security_series_key(id.str());
    if (!before->contains(key)) return;
    if (!kept) kept = std::make_shared<state::SeriesMap>(*before);
    kept->erase(key);
  };
  for (const auto& [id, splits] : shown) drop_if_changed(id);
  for (const auto& [id, splits] : next)
    if (!shown.contains(id)) drop_if_changed(id);
  if (kept) s.history.series.set(std::move(kept));
}

// Whether the snapshot kept holds what the window shows: by the builder's digests when both
// have them, else compared whole.
bool same_as_shown(const state::PortfolioSnapshot& shown, const state::PortfolioSnapshot& next) {
  if (shown.digests.held != 0 && next.digests.held != 0) return shown.digests.held == next.digests.held;
  return shown == next;
}
bool same_positions_as_shown(const state::PortfolioSnapshot& shown, const state::PortfolioSnapshot& next) {
  if (shown.positions.empty()) return false;
  if (shown.digests.positions != 0 && next.digests.positions != 0)
    return shown.digests.positions == next.digests.positions;
  return shown.positions == next.positions;
}
}  // namespace

state::PortfolioSnapshot apply_portfolio_snapshot(const state::AppState& s,
                                                  state::PortfolioSnapshot snapshot) {
  state::TransactionRows replaced_rows;
  reactive::batch([&] {
    // Header texts are plain sets: cheap, and their views only re-read a string.
    const core::Currency base = snapshot.base_currency;
    s.portfolio.total_value_text.set(snapshot.texts.total_value.value_or(state::empty_total_text(base)));
    // With no rate for what is held, the line under the total says why there is no figure.
    s.portfolio.change_text.set(snapshot.texts.totals_wait
                                    ? *snapshot.texts.totals_wait
                                    : snapshot.texts.day_change.value_or(state::empty_change_text(base)));
    s.portfolio.change_non_negative.set(snapshot.totals.day_change_non_negative);
    // What names the figures' currency follows the figures, which a switch of the configured
    // base leads until this snapshot, built in the new base, lands.
    reactive::set_if_changed(s.portfolio.base_currency, base);
    if (s.portfolio.recomputing_in.get_untracked() == base) s.portfolio.recomputing_in.set(std::nullopt);
    s.portfolio.snapshot_row_count.set(snapshot.positions.size());
    if (s.portfolio.portfolio_load_error.get_untracked()) s.portfolio.portfolio_load_error.set(std::nullopt);
    if (s.portfolio.portfolio_not_ready.get_untracked()) s.portfolio.portfolio_not_ready.set(false);

    // The rows are made from the positions alone, so an arrival with the positions the window
    // shows (a sync cycle or a quote fetch that moved nothing) makes none: at the largest
    // portfolio, making and comparing them was most of an unchanged arrival's time.
    const bool same_positions = s.portfolio.portfolio_snapshot.with_untracked(
        [&](const state::PortfolioSnapshot& shown) { return same_positions_as_shown(shown, snapshot); });
    if (!same_positions) {
      std::optional<state::HoldingRows> made = take_rows_ahead(snapshot.digests.positions);
      reactive::set_if_changed(s.portfolio.holding_rows,
                               made ? std::move(*made) : holding_rows(snapshot.positions));
    }
    // The rows live in their own signal; the stored snapshot keeps none (a copy is tens of MB).
    // The rows replaced go with what the caller frees off the window's thread: at the largest
    // portfolio, freeing them was a fifth of a changed arrival's time.
    state::TransactionRows next_rows = std::exchange(snapshot.transaction_rows, {});
    if (s.portfolio.transaction_rows.is_alive() &&
        !s.portfolio.transaction_rows.with_untracked(
            [&](const state::TransactionRows& shown) { return shown == next_rows; })) {
      replaced_rows = s.portfolio.transaction_rows.get_untracked();
      s.portfolio.transaction_rows.set(std::move(next_rows));
    }

    // Tags read before an edit the window already shows was stored would take it back.
    if (!snapshot.tag_writes_stored ||
        s.shared->tag_writes->take_snapshot_tags(*snapshot.tag_writes_stored)) {
      state::TagColorMap colors = resolved_tag_colors(snapshot.tags);
      if (!same_colors(colors, s.subject.tag_colors.get_untracked()))
        s.subject.tag_colors.set(std::move(colors));
      // The tag list is always in display order, so a reload never reorders it.
      reactive::set_if_changed(s.subject.tags, sorted_tags(snapshot.tags));
      apply_memberships(s.subject, snapshot.tag_memberships);
    }

    // The notes live in their own signals; the stored snapshot keeps none. Notes read before
    // a list the window already shows would take a saved note back.
    if (state::take_notes_read(s.subject.notes_read_at, snapshot.notes_read_at)) {
      reactive::set_if_changed(s.subject.notes_from_files, false);
      reactive::set_if_changed(s.subject.notes, std::exchange(snapshot.notes, {}));
      reactive::set_if_changed(s.subject.agent_note_ids, std::exchange(snapshot.agent_note_ids, {}));
      reactive::set_if_changed(s.subject.note_provenance, std::exchange(snapshot.note_provenance, {}));
    } else {
      snapshot.notes.clear();
      snapshot.agent_note_ids.clear();
      snapshot.note_provenance.clear();
    }
    reactive::set_if_changed(s.portfolio.accounts, std::exchange(snapshot.account_records, {}));
    reactive::set_if_changed(s.portfolio.securities, std::exchange(snapshot.security_records, {}));

    apply_snapshot_series(s, snapshot);
    s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& shown) {
      drop_resplit_series(s, shown.split_days, snapshot.split_days);
    });
    const bool same = s.portfolio.portfolio_snapshot.with_untracked(
        [&](const state::PortfolioSnapshot& shown) { return same_as_shown(shown, snapshot); });
    // The one shown changes places with the new one, to be freed by the caller.
    if (!same)
      s.portfolio.portfolio_snapshot.update(
          [&](state::PortfolioSnapshot& shown) { std::swap(shown, snapshot); });
  });
  snapshot.transaction_rows = std::move(replaced_rows);
  return snapshot;
}

}  // namespace vek::app::window
