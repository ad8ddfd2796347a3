#pragma once
// The peer comparison of the security page without its widgets: the peer list a stored
// choice resolves to, the comparison state (table and scatter points) computed from the
// page's caches, the effect that asks for the peers' fundamentals when the list changes,
// and the CSV export of the same table.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/fundamentals/comps.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::peers {

inline constexpr size_t kMaxPeers = 12;

// What the comparison view draws: one value per change of any input.
struct PeersState {
  state::PeerSetChoice peer_set;  // Related when nothing is stored
  std::string subject;            // upper-cased; empty without a selection
  std::vector<core::ScatterPoint> scatter_points;
  std::optional<core::CompTable> table;  // none while the subject's overview is missing
  core::ScatterMetric x_metric = core::ScatterMetric::RevCagr3y;
  core::ScatterMetric y_metric = core::ScatterMetric::TevEbitda;
  friend bool operator==(const PeersState&, const PeersState&) = default;
};

struct Selections {
  core::CompTemplate tmpl;
  core::ScatterMetric x = core::ScatterMetric::RevCagr3y;
  core::ScatterMetric y = core::ScatterMetric::TevEbitda;
};

// Candidates by kind (the related symbols in overview order, the tag's members, the stored
// list), each trimmed and upper-cased; blanks, the subject and repeats are skipped; at most
// twelve.
std::vector<std::string> resolve_peer_symbols(std::string_view subject, const state::PeerSetChoice& set,
                                              std::span<const core::RelatedSecurity> related,
                                              std::span<const std::string> tag_members);

// The securities carrying the tag, in ascending id order, each as its quote's security id;
// one without a quote (or whose quote has no id) is left out.
std::vector<std::string> tag_member_symbols(const core::TagId& tag, const state::SymbolTagMap& membership,
                                            const std::map<std::string, state::QuoteRow>& quotes);

// Everything the comparison reads, as plain values.
struct ComparisonInputs {
  std::optional<std::string> selected;  // the open security's symbol as stored
  std::map<std::string, state::PeerSetChoice> sets;
  // The open security's own overview (the page's detail) beside the cache of the others.
  std::shared_ptr<const state::SecurityResearch> research;
  state::OverviewCache overviews;
  state::PeriodsCache periods;
  state::SymbolTagMap membership;
  const std::map<std::string, state::QuoteRow>* quotes = nullptr;  // none: no quotes
  Selections selections;
};

// The overview of the upper-cased ticker: the page's detail when it is that security's,
// else the cache's entry.
const core::CompanyOverview* overview_of(const ComparisonInputs& in, const std::string& ticker);

// The peer list of the inputs' subject (empty without a selection).
std::vector<std::string> peer_list(const ComparisonInputs& in);

// The table and points of the subject against its peers; without the subject's overview
// only the subject, the set and the selections.
PeersState build_comparison(std::string_view subject, const state::PeerSetChoice& set,
                            std::span<const std::string> peers, const ComparisonInputs& in);

// The whole state of the inputs (steps above in order).
PeersState comparison_of(const ComparisonInputs& in);

// The window's inputs, read tracked: an effect that calls this follows every one of them
// (the quotes only while the choice is a tag, the only kind that needs them).
PeersState comparison_state(const state::AppState& s, Selections selections);
// The open security's peer list from the window's inputs, read tracked the same way: the
// companies its table and its valuation's peer medians are over.
std::vector<std::string> peer_list_of(const state::AppState& s);
// The page's template and the stored axes, read tracked.
Selections selections_of(const reactive::Signal<core::CompTemplate>& tmpl, const state::AppState& s);

// The scatter axes as stored (unknown keys read as the defaults; the y axis never EV/Rev).
core::ScatterMetric stored_x_metric(std::string_view key);
core::ScatterMetric stored_y_metric(std::string_view key);

// The request effect's memory: the last sorted list sent (none after leaving the page).
struct RequestMemory {
  std::optional<std::vector<std::string>> last;
};
// One step of the effect: the sorted list to request, or none. `on_page` is false off the
// Security page or without a selection, which forgets the last list.
std::optional<std::vector<std::string>> next_request(RequestMemory& memory, bool on_page,
                                                     std::vector<std::string> peers);
// The effect over the window's signals; calls the fundamentals hook with the sorted list.
reactive::Effect request_peer_fundamentals(const state::AppState& s);

// Opens a peer on the page: the shown security goes on the back stack, the page's detail is
// cleared and the peer (named from `names`, else by its ticker) is selected. Nothing happens
// for the security already shown.
void open_peer(const state::AppState& s, const std::map<std::string, std::string>& names,
               const std::string& ticker);
// Ticker to company name, from the table's rows.
std::map<std::string, std::string> row_names(const PeersState& state);

// "trading-multiples", "growth", "profitability", "leverage".
std::string_view template_slug(core::CompTemplate t);
// "peers-{ticker}-{slug}.csv" and the table's CSV; none without a table row.
std::optional<csv_export::ExportFile> export_file(const PeersState& state, core::CompTemplate t);
// The same over the window's signals as they are now (the table menu's provider).
std::optional<csv_export::ExportFile> peers_csv(const state::AppState& s,
                                                const reactive::Signal<core::CompTemplate>& tmpl);

}  // namespace vek::app::peers
