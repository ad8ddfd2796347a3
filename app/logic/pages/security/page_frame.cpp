/*
 * Creates the signals the security page lives on and the rules that move them. Some are derived
 * from the application state or from other page signals through effects; the rest start at a fixed
 * value. Measurements enter through the two trackers, which drop tiny movements, and from there
 * feed the compact header's flag. The filings limit goes back to its first value whenever the
 * symbol or the family filter changes.
 */
#include "app/logic/pages/security/page_frame.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/pages/security/header_block.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
// Stores the rule's value in `target` whenever it differs, from an effect of
// the current scope; the first value is stored before the effect is made, so
// readers never see the placeholder.
template <class T, class F>
reactive::Signal<T> derived(F rule) {
  // The rule runs untracked here so that the scope making the page does not subscribe to what it
  // reads; the effect below runs it again and takes the subscriptions.
  auto target = reactive::create_signal<T>(reactive::untrack(rule));
  reactive::create_effect([target, rule = std::move(rule)] {
    T next = rule();
    // The target is compared untracked, or the effect would depend on the signal it writes. The
    // liveness test covers a run after the signal is gone.
    if (target.is_alive() && !(target.get_untracked() == next)) target.set(std::move(next));
  });
  return target;
}

std::optional<std::string> resolved_id(const state::AppState& s) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
    return s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
      return selected_security_id(selected, snap.positions, securities);
    });
  });
}

FilingsKey filings_key(const state::AppState& s,
                       const reactive::Signal<std::optional<core::FilingFamily>>& f) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  return FilingsKey{selected ? core::unicode::ascii_upper(selected->symbol) : std::string(), f.get()};
}
}  // namespace

// Order matters: a derived rule captures copies of the signals it reads, so security_id must exist
// before has_trades, and scroll_offset and header_height before compact_shown.
PageState make_page_state(const state::AppState& s, core::Date today) {
  PageState p;
  p.security_id = derived<std::optional<std::string>>([s] { return resolved_id(s); });
  p.has_trades = derived<bool>([s, id = p.security_id] {
    const std::optional<std::string> now = id.get();
    return s.portfolio.transaction_rows.with(
        [&](const std::vector<state::TransactionRow>& rows) { return security_is_held(now, rows); });
  });
  p.stat_texts = derived<StatTexts>([s, today] { return header_stat_values(s, today); });
  p.trade_markers = reactive::create_signal(true);
  p.header_height = reactive::create_signal(kUnmeasured);
  p.scroll_offset = reactive::create_signal(0.0);
  p.compact_shown = derived<bool>([offset = p.scroll_offset, height = p.header_height] {
    return compact_header_shown(offset.get(), height.get());
  });
  p.filings_filter = reactive::create_signal(std::optional<core::FilingFamily>());
  p.filings_limit = reactive::create_signal(kFilingsShown);
  p.financials_table = reactive::create_signal(true);
  p.valuation_table = reactive::create_signal(true);
  p.bridge_expanded = reactive::create_signal(false);
  p.margins_mode = reactive::create_signal(MarginsMode::Trend);
  p.comp_template = reactive::create_signal(core::CompTemplate());
  p.ownership_tab = reactive::create_signal(research::HolderKind{});

  // The last key must outlive each run of the effect, so it sits behind a shared pointer that the
  // lambda can write through although its captures are const.
  auto remembered = std::make_shared<std::optional<FilingsKey>>();
  reactive::create_effect([s, filter = p.filings_filter, limit = p.filings_limit, remembered] {
    // The key check comes first because it also stores the new key. The first run only remembers,
    // so the limit is untouched; later, a limit raised to 50 returns to 25 once the filter
    // changes.
    if (filings_key_changed(*remembered, filings_key(s, filter)) && limit.is_alive())
      limit.set(kFilingsShown);
  });
  return p;
}

// The measure is against the stored value, not the previous measurement, so small steps add up:
// from 100, a move to 100.3 is ignored and a further one to 100.6 is taken. Exactly 0.5 is
// ignored.
bool tracker_moved(double stored, double measured) { return std::abs(measured - stored) > kTrackStep; }

void track_height(const reactive::Signal<double>& height, double measured) {
  // The first real height always passes, being far from the kUnmeasured start. The untracked read
  // keeps the caller from subscribing to the height.
  if (height.is_alive() && tracker_moved(height.get_untracked(), measured)) height.set(measured);
}

void track_scroll_offset(const reactive::Signal<double>& offset, double top) {
  if (offset.is_alive() && tracker_moved(offset.get_untracked(), top)) offset.set(top);
}

bool compact_header_shown(double scroll_offset, double header_height) {
  // Written as a negated "less than" so that a NaN height also counts as unmeasured.
  if (!(header_height < kUnmeasured)) return false;
  // A header 100 high gives a threshold of 148: an offset of 148 still hides the compact header,
  // 148.5 shows it.
  return scroll_offset > header_height + kCompactHeaderSlack;
}

bool filings_key_changed(std::optional<FilingsKey>& remembered, FilingsKey now) {
  // The comparison must precede the assignment below, which overwrites the old key.
  const bool changed = remembered && *remembered != now;
  remembered = std::move(now);
  return changed;
}

// The table is static, so the returned span stays valid for the whole run. Rows are filled by
// position and omitted trailing fields take their defaults; a row with a body height but no least
// width therefore spells out the 0 between them.
std::span<const PageModule> page_modules() {
  static constexpr PageModule kModules[] = {
      // The least widths: what the open cards ask for once built, in the default theme; the
      // heights: what the bodies of a company with its research stored take there, so the cards
      // below a placeholder stand about where they will (those whose height follows how much is
      // stored have none).
      {"chart", "Price Chart", 12, false, 0, 366},
      {"financials", "Financial Performance", 8, false, 564, 582},
      {"growth_margins", "Growth & Margins", 4, false, 519, 270},
      {"valuation", "Valuation", 7, true, 454, 618},
      {"estimates", "Estimates & Analysts", 7, false},
      {"filings", "Filings", 5, false, 481},
      {"ownership", "Ownership & Short Interest", 6, false},
      {"peers", "Peer Comparison", 12, false, 0, 620},
      {"notes", "Notes", 6, false, 280},
      {"activity", "Transaction History", 6, false},
      {"key_stats", "Key Statistics", 6, false},
      {"about", "About", 6, false},
  };
  return kModules;
}

}  // namespace vek::app::security
