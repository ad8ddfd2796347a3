/*
 * Reads the window state's signals and hands their values to the security page's builders, which
 * work on plain data. The functions here share their names with those builders: the overload
 * taking the state gathers the inputs, then calls the one taking values. They start from the open
 * security, and the ones that build figures pair it with the loaded research, which may be missing
 * or belong to another symbol. Signals read with `get` or `with` are followed by the caller's
 * updater, so the choice of read decides when a region is rebuilt.
 */
#include "app/logic/pages/security/header_block.h"

#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/security/names.h"
#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::security {

std::optional<SecurityRef> selected_ref(const state::AppState& s) {
  return security_ref_of(s.subject.open_security.get());
}

BreadcrumbState breadcrumb_state(const state::AppState& s) {
  BreadcrumbState out{s.nav.security_return_view.get(), s.nav.security_history.get(),
                      s.subject.open_security.get()};
  // The crumbs name each security as its record is named now, as the title does.
  s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
    // Each entry is moved out and its renamed form assigned back in place, so the crumbs keep
    // their number and order.
    for (state::RecentSecurity& entry : out.history) entry = named_as_now(std::move(entry), securities);
    if (out.current) out.current = named_as_now(std::move(*out.current), securities);
  });
  return out;
}

// Hands over the signals themselves and reads none, so calling this follows nothing; whoever reads
// them later does.
BreadcrumbSignals breadcrumb_signals(const state::AppState& s) {
  return BreadcrumbSignals{s.subject.open_security, s.loaded.security_research, s.nav.security_history,
                           s.nav.current_view};
}

HeaderSnapshot header_snapshot(const state::AppState& s) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  // The local keeps the research alive for the whole call, so the raw pointer passed down stays
  // valid; it is null when nothing is loaded.
  const auto research = s.loaded.security_research.get();
  const core::Currency base = s.portfolio.base_currency.get();
  const bool hidden = visibility::amounts_hidden();
  // Positions and securities are only lent by reference inside the two nested calls, so the
  // snapshot has to be built in the innermost one.
  return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
    return s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
      return header_snapshot(selected, research.get(), snap.positions, securities, base, hidden);
    });
  });
}

CompactHeaderSnapshot compact_header_snapshot(const state::AppState& s) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  const auto research = s.loaded.security_research.get();
  const core::Currency base = s.portfolio.base_currency.get();
  const bool hidden = visibility::amounts_hidden();
  return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
    return s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
      return compact_header_snapshot(selected, research.get(), snap.positions, securities, base, hidden);
    });
  });
}

KeyStatsSnapshot key_stats_snapshot(const state::AppState& s) {
  const auto research = s.loaded.security_research.get();
  return key_stats_snapshot(selected_ref(s), research.get(), s.loaded.fundamentals_periods.get());
}

// Follows the research but not the selection: the open security is read untracked, so changing it
// alone does not rerun the caller. The day is taken from the clock at each call.
PeriodReturnsInput period_returns_input(const state::AppState& s) {
  const auto research = s.loaded.security_research.get();
  return period_returns_input(research.get(), security_ref_of(s.subject.open_security.get_untracked()),
                              data::local_today());
}

StatTexts header_stat_values(const state::AppState& s, core::Date today) {
  const std::optional<SecurityRef> selected = selected_ref(s);
  const auto research = s.loaded.security_research.get();
  const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
  const core::CompanyOverview* overview = research && research->overview ? &*research->overview : nullptr;
  std::span<const core::FundamentalPeriod> list;
  // `list` only views the vector held by the cache, and the local `periods` keeps that cache in
  // place until the texts are made. Keys are upper-cased, so a selected "abc" finds "ABC".
  if (periods) {
    const std::string key = selected ? core::unicode::ascii_upper(selected->symbol) : std::string();
    if (auto it = periods->find(key); it != periods->end()) list = it->second;
  }
  // A missing or foreign overview is passed on unchanged: the other overload compares the symbols
  // again and then fills only the trailing figures. Current multiples are worked out only after a
  // match, since they combine the research's prices with the selection's periods.
  if (!overview || !overview_matches(selected, *overview))
    return header_stat_values(selected, overview, list, today);
  const core::CompanyOverview current =
      core::fundamentals::with_current_multiples(*overview, research->prices, list);
  return header_stat_values(selected, &current, list, today);
}

components::EventFlow open_tag_page(const state::AppState& s, const core::TagId& tag) {
  // The `window::` prefix is needed: inside this namespace the bare name finds this two-argument
  // function, which takes no return view.
  window::open_tag_page(s, tag, state::View::Security);
  return components::EventFlow::Stop;
}

}  // namespace vek::app::security
