/*
 * Works out which companies a security is compared with, builds the table and scatter points from
 * cached data, and handles the requests, navigation and export around them. Signals are read into
 * a ComparisonInputs first; peer_list and build_comparison then work on those plain values without
 * touching a signal. Upper-cased tickers are the keys for the stored choices, overviews and
 * periods, so a subject is upper-cased before any lookup. Data may be partly loaded at any time:
 * what is missing shortens the result instead of failing, and a tracked caller computes it again
 * when a cache changes.
 */
#include "app/logic/window/peers/comparison.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/window/state/app_state.h"
#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"

namespace vek::app::peers {

namespace {
// " xaab " and "XAAB" give the same key, so spelling variants of a ticker count as one company.
std::string key_of(std::string_view text) { return core::unicode::to_upper(core::unicode::trim(text)); }

const state::PeerSetChoice& choice_of(const std::map<std::string, state::PeerSetChoice>& sets,
                                      const std::string& subject) {
  // Static because a reference to it is returned. A stored choice is returned as a reference into
  // `sets`, so the map must outlive its use.
  static const state::PeerSetChoice kRelated;
  auto it = sets.find(subject);
  return it == sets.end() ? kRelated : it->second;
}

std::span<const core::FundamentalPeriod> periods_of(const state::PeriodsCache& periods,
                                                    const std::string& t) {
  // A cache not loaded yet and a ticker without statements look the same to callers: no periods.
  // The span points into the cache, which the inputs keep alive.
  if (!periods) return {};
  auto it = periods->find(t);
  if (it == periods->end()) return {};
  return it->second;
}

// The open security's bars when the page's detail is the subject's; none otherwise.
std::span<const core::PriceBar> subject_bars(const ComparisonInputs& in, const std::string& subject) {
  // The page's detail can belong to another security than the subject; without the symbol check
  // that company's prices would go into the subject's multiples.
  if (!in.research || !in.research->overview ||
      core::unicode::to_upper(in.research->overview->symbol) != subject)
    return {};
  return in.research->prices;
}
}  // namespace

std::vector<std::string> resolve_peer_symbols(std::string_view subject, const state::PeerSetChoice& set,
                                              std::span<const core::RelatedSecurity> related,
                                              std::span<const std::string> tag_members) {
  std::vector<std::string> candidates;
  // Only the source matching the stored kind is used, so callers may pass the others empty.
  switch (set.kind) {
    case state::PeerSetChoice::Kind::Related:
      for (const core::RelatedSecurity& r : related) candidates.push_back(r.symbol);
      break;
    case state::PeerSetChoice::Kind::Tag: candidates.assign(tag_members.begin(), tag_members.end()); break;
    case state::PeerSetChoice::Kind::AdHoc: candidates = set.tickers; break;
  }
  const std::string own = key_of(subject);
  std::vector<std::string> out;
  for (const std::string& c : candidates) {
    // Counts accepted peers, not candidates, so skipped entries take no place. For subject XAAB,
    // the candidates "xaac", "XAAB", " XAAC" and "xaad" give XAAC and XAAD.
    if (out.size() >= kMaxPeers) break;
    std::string key = key_of(c);
    if (key.empty() || key == own || std::find(out.begin(), out.end(), key) != out.end()) continue;
    out.push_back(std::move(key));
  }
  return out;
}

std::vector<std::string> tag_member_symbols(const core::TagId& tag, const state::SymbolTagMap& membership,
                                            const std::map<std::string, state::QuoteRow>& quotes) {
  std::vector<core::SecurityId> members;
  if (membership)
    for (const auto& [security, tags] : *membership)
      if (tags && std::find(tags->begin(), tags->end(), tag) != tags->end()) members.push_back(security);
  // The map has no order of its own: the ids give a stable one.
  std::sort(members.begin(), members.end());
  // The sort above also decides who is kept when a tag has more members than kMaxPeers, since
  // resolve_peer_symbols stops at the limit.
  std::vector<std::string> out;
  for (const core::SecurityId& id : members) {
    // Quotes are keyed by the internal id, while the security_id inside the row is what the peer
    // list uses as ticker; this step translates one into the other.
    auto it = quotes.find(id.str());
    if (it == quotes.end() || it->second.security_id.empty()) continue;
    out.push_back(it->second.security_id);
  }
  return out;
}

// `ticker` must already be upper-cased, as it is compared and looked up unchanged. The result
// points into the inputs and is valid only while they hold the detail and the cache; null means
// neither has the company.
const core::CompanyOverview* overview_of(const ComparisonInputs& in, const std::string& ticker) {
  if (in.research && in.research->overview &&
      core::unicode::to_upper(in.research->overview->symbol) == ticker)
    return &*in.research->overview;
  if (!in.overviews) return nullptr;
  auto it = in.overviews->find(ticker);
  return it == in.overviews->end() ? nullptr : &it->second;
}

std::vector<std::string> peer_list(const ComparisonInputs& in) {
  if (!in.selected) return {};
  const std::string subject = core::unicode::to_upper(*in.selected);
  const state::PeerSetChoice& set = choice_of(in.sets, subject);
  const core::CompanyOverview* own = overview_of(in, subject);
  std::span<const core::RelatedSecurity> related;
  // Until the subject's overview is there, a Related choice resolves to an empty list; tag and
  // stored lists don't depend on it.
  if (own) related = own->related;
  std::vector<std::string> members;
  // Membership is scanned only for a tag choice. Without quotes no member can be given a ticker,
  // so the tag then yields no peers.
  if (set.kind == state::PeerSetChoice::Kind::Tag) {
    static const std::map<std::string, state::QuoteRow> kNoQuotes;
    members = tag_member_symbols(core::TagId(set.tag_id), in.membership, in.quotes ? *in.quotes : kNoQuotes);
  }
  return resolve_peer_symbols(subject, set, related, members);
}

PeersState build_comparison(std::string_view subject, const state::PeerSetChoice& set,
                            std::span<const std::string> peers, const ComparisonInputs& in) {
  PeersState out;
  out.peer_set = set;
  out.subject = std::string(subject);
  out.x_metric = in.selections.x;
  out.y_metric = in.selections.y;
  const core::CompanyOverview* own = overview_of(in, out.subject);
  // The table stays unset here, which export_file takes as nothing to export.
  if (!own) return out;

  // The subject's multiples are the ones its header and valuation module show; a peer's are
  // its overview's as the loaders hand it over, already filled from its statements where the
  // provider states none (services::fill_current_multiples), as its own page shows them.
  std::vector<core::PeerCompany> companies;
  // The latest quarter is filled in first and the multiples are worked out from that result. Only
  // the subject goes through with_current_multiples, with its bars when the page's detail is its
  // own.
  const std::span<const core::FundamentalPeriod> own_periods = periods_of(in.periods, out.subject);
  companies.emplace_back(out.subject, core::fundamentals::with_current_multiples(
                                          core::fundamentals::fill_latest_quarter(*own, own_periods),
                                          subject_bars(in, out.subject), own_periods));
  // A peer whose overview is not cached gets no row for now, though it stays in `peers` and so in
  // the growth inputs below.
  for (const std::string& peer : peers)
    if (const core::CompanyOverview* o = overview_of(in, peer))
      companies.emplace_back(peer, core::fundamentals::fill_latest_quarter(*o, periods_of(in.periods, peer)));

  static const core::PeriodsByTicker kNoPeriods;
  const core::PeriodsByTicker& periods = in.periods ? *in.periods : kNoPeriods;
  const std::vector<std::string> list(peers.begin(), peers.end());
  const core::MetricValues growth = core::comps_input::build_growth(out.subject, list, periods);
  static const std::map<std::string, core::Decimal> kNoGrowth;
  // The table is always given three-year revenue growth, whatever the x axis shows; the axis
  // choice affects only the scatter points.
  auto cagr = growth.find(core::ScatterMetric::RevCagr3y);
  const core::CagrWindows windows = core::comps_input::build(out.subject, list, periods);
  out.table = core::comps::build_table(
      out.subject, companies, cagr == growth.end() ? kNoGrowth : cagr->second, windows, in.selections.tmpl);
  out.scatter_points =
      core::comps::scatter_points(out.subject, companies, growth, in.selections.x, in.selections.y);
  return out;
}

PeersState comparison_of(const ComparisonInputs& in) {
  // Without a selection the chosen axes are still passed on, so the view keeps its chips while the
  // subject is empty.
  if (!in.selected) {
    PeersState out;
    out.x_metric = in.selections.x;
    out.y_metric = in.selections.y;
    return out;
  }
  const std::string subject = core::unicode::to_upper(*in.selected);
  return build_comparison(subject, choice_of(in.sets, subject), peer_list(in), in);
}

namespace {
// The inputs as they are now; `tracked` subscribes the running effect to each.
ComparisonInputs read_inputs(const state::AppState& s, Selections selections) {
  // Everything except the quotes is read here, whatever the kind of choice. The shared pointers
  // copied into `in` keep the caches alive while spans and pointers into them are in use.
  ComparisonInputs in;
  if (auto open = s.subject.open_security.get()) in.selected = open->symbol;
  in.sets = s.layout.peer_sets.get();
  in.research = s.loaded.security_research.get();
  in.overviews = s.loaded.overviews.get();
  in.periods = s.loaded.fundamentals_periods.get();
  in.membership = s.subject.symbol_tags.get();
  in.selections = selections;
  return in;
}

// `f` has to return a plain value holding nothing from the quotes, and the same type on both
// paths.
template <class F>
auto with_quotes(const state::AppState& s, ComparisonInputs& in, F f) {
  const bool tag = in.selected && choice_of(in.sets, core::unicode::to_upper(*in.selected)).kind ==
                                      state::PeerSetChoice::Kind::Tag;
  if (!tag) return f(in);
  // `f` runs inside the callback because in.quotes points into the snapshot lent to it; that
  // pointer must not be used once the call has returned.
  return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
    in.quotes = &snap.quote_rows;
    return f(in);
  });
}
}  // namespace

PeersState comparison_state(const state::AppState& s, Selections selections) {
  ComparisonInputs in = read_inputs(s, selections);
  return with_quotes(s, in, [](const ComparisonInputs& i) { return comparison_of(i); });
}

std::vector<std::string> peer_list_of(const state::AppState& s) {
  ComparisonInputs in = read_inputs(s, {});
  return with_quotes(s, in, [](const ComparisonInputs& i) { return peer_list(i); });
}

Selections selections_of(const reactive::Signal<core::CompTemplate>& tmpl, const state::AppState& s) {
  Selections out;
  // The template signal can be gone before its reader, in which case the default template is used.
  if (tmpl.is_alive()) out.tmpl = tmpl.get();
  out.x = stored_x_metric(s.layout.scatter_x.get());
  out.y = stored_y_metric(s.layout.scatter_y.get());
  return out;
}

core::ScatterMetric stored_x_metric(std::string_view key) {
  return core::ScatterMetric::parse(key).value_or(core::ScatterMetric::RevCagr3y);
}

core::ScatterMetric stored_y_metric(std::string_view key) {
  const std::optional<core::ScatterMetric> m = core::ScatterMetric::parse(key);
  // EV/Rev is a valid key but not one y_axis_metrics offers, so showing it would leave no chip
  // selected.
  if (!m || *m == core::ScatterMetric::TevRev) return core::ScatterMetric::TevEbitda;
  return *m;
}

std::optional<std::vector<std::string>> next_request(RequestMemory& memory, bool on_page,
                                                     std::vector<std::string> peers) {
  // Leaving the page forgets the list, so coming back asks again even for the same peers.
  if (!on_page) {
    memory.last.reset();
    return std::nullopt;
  }
  // Sorting makes the comparison independent of order: XAAC, XAAB followed by XAAB, XAAC asks
  // once.
  std::sort(peers.begin(), peers.end());
  if (memory.last && *memory.last == peers) return std::nullopt;
  // Stored before the empty check, so an emptied list is remembered too: going from XAAB to none
  // and back to XAAB asks a second time.
  memory.last = peers;
  if (peers.empty()) return std::nullopt;
  return peers;
}

reactive::Effect request_peer_fundamentals(const state::AppState& s) {
  // Shared with the effect's closure so the last list survives from one run to the next.
  auto memory = std::make_shared<RequestMemory>();
  return reactive::create_effect([s, memory] {
    const bool on_page =
        s.nav.current_view.get() == state::View::Security && s.subject.open_security.get().has_value();
    std::vector<std::string> peers;
    // Off the page the peer inputs are not read, so changes in the caches don't wake the effect
    // there. next_request is still called, to clear its memory.
    if (on_page) peers = peer_list_of(s);
    std::optional<std::vector<std::string>> ask = next_request(*memory, on_page, std::move(peers));
    if (!ask || !s.shared) return;
    if (const auto& hook = s.shared->callbacks.reads.request_fundamentals; hook && *hook) {
      const state::FundamentalsRequest request = std::move(*ask);
      // Signals the hook reads must not become dependencies of this effect, or a change in them
      // would run it again.
      reactive::untrack([&] { (*hook)(request); });
    }
  });
}

void open_peer(const state::AppState& s, const std::map<std::string, std::string>& names,
               const std::string& ticker) {
  auto it = names.find(ticker);
  std::string name = it == names.end() ? ticker : it->second;
  const std::optional<state::RecentSecurity> shown = s.subject.open_security.get_untracked();
  if (shown && shown->symbol == ticker) return;
  // The three changes belong together: unbatched, an effect could see the old security with its
  // detail already cleared, or a history that doesn't match the selection.
  reactive::batch([&] {
    if (shown)
      s.nav.security_history.update(
          [&](std::vector<state::RecentSecurity>& history) { history.push_back(*shown); });
    // With the detail cleared, overview_of falls back to the cached overview of the new subject
    // until its own detail is set.
    s.loaded.security_research.set(nullptr);
    s.subject.open_security.set(state::RecentSecurity{ticker, std::move(name), std::nullopt});
  });
}

// Without a table the map is empty and open_peer uses the ticker as the name. If a ticker came
// twice, the first name would stay.
std::map<std::string, std::string> row_names(const PeersState& state) {
  std::map<std::string, std::string> out;
  if (state.table)
    for (const core::CompRow& row : state.table->rows) out.emplace(row.ticker, row.name);
  return out;
}

std::string_view template_slug(core::CompTemplate t) {
  switch (t.kind) {
    case core::CompTemplate::Growth: return "growth";
    case core::CompTemplate::Profitability: return "profitability";
    case core::CompTemplate::Leverage: return "leverage";
    case core::CompTemplate::TradingMultiples: break;
  }
  return "trading-multiples";
}

std::optional<csv_export::ExportFile> export_file(const PeersState& state, core::CompTemplate t) {
  // An empty subject means no selection, and an unset table means the subject's overview is not
  // there yet.
  if (state.subject.empty() || !state.table || state.table->rows.empty()) return std::nullopt;
  csv_export::ExportFile out;
  out.default_name =
      "peers-" + csv_export::file_name_part(state.subject) + "-" + std::string(template_slug(t)) + ".csv";
  out.text = core::comps::table_csv(*state.table);
  return out;
}

std::optional<csv_export::ExportFile> peers_csv(const state::AppState& s,
                                                const reactive::Signal<core::CompTemplate>& tmpl) {
  // comparison_state and selections_of read their signals tracked; untracked here, an export
  // doesn't subscribe whoever asks for it. The selections are read once for both table and file
  // name, so the slug always matches the exported columns.
  return reactive::untrack([&] {
    const Selections selections = selections_of(tmpl, s);
    return export_file(comparison_state(s, selections), selections.tmpl);
  });
}

}  // namespace vek::app::peers
