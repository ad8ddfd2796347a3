#pragma once
// The security page's Peer Comparison module: the body that keeps the comparison current,
// the hand-made list's editor with its suggestions and save-as-tag form, and the comparison
// view (the comparables table with its template tabs beside or above the scatter).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/window/peers/comp_table.h"
#include "app/logic/window/peers/comparison.h"
#include "app/logic/window/peers/peer_editor.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::peers {

// What the views of one module body share.
struct PeersContext {
  reactive::Signal<PeerSets> sets;
  reactive::Signal<core::CompTemplate> tmpl;
  reactive::Signal<std::string> x_key;  // the stored scatter axes
  reactive::Signal<std::string> y_key;
  reactive::Signal<std::string> query;
  reactive::Signal<bool> naming;
  reactive::Signal<std::string> tag_name;
  reactive::Signal<double> width;
  SymbolSearch search;  // empty: no suggestions
  SaveContext save;
  // Opens a peer named from the map of the state the view was built for.
  std::function<void(const std::map<std::string, std::string>&, const std::string&)> open;
  std::optional<components::ContextMenuHost> table_menu_host;
  // The ticker field wants the focus back once its rebuilt copy shows (after a Return
  // added, or while it had the focus): so the next ticker can be typed at once.
  std::shared_ptr<bool> refocus_entry = std::make_shared<bool>(false);
};

// The module body over the window and the page's template.
ui::toolkit::View* peers_body(const state::AppState& s, reactive::Signal<core::CompTemplate> tmpl);
// The card header's export button.
ui::toolkit::View* table_menu(const state::AppState& s, reactive::Signal<core::CompTemplate> tmpl);

// The content of one comparison state.
ui::toolkit::View* peers_view(const PeersContext& ctx, const PeersState& state);
ui::toolkit::View* adhoc_editor(const PeersContext& ctx, const std::string& subject,
                                const std::vector<std::string>& tickers);
ui::toolkit::View* ticker_suggestions(const PeersContext& ctx, const std::string& subject,
                                      const std::vector<std::string>& tickers, const std::string& query);
ui::toolkit::View* save_as_tag_row(const PeersContext& ctx, const std::string& subject,
                                   const std::vector<std::string>& peers, bool naming);

// The table side and the scatter side, side by side when wide.
ui::toolkit::View* comparison_view(const PeersContext& ctx, const PeersState& state, bool wide);
ui::toolkit::View* template_tabs(reactive::Signal<core::CompTemplate> tmpl);
ui::toolkit::View* axis_metric_chips(std::span<const core::ScatterMetric> metrics,
                                     reactive::Signal<std::string> key);
ui::toolkit::View* scatter_section(const std::vector<core::ScatterPoint>& points, core::ScatterMetric x,
                                   core::ScatterMetric y, OpenPeer open);
ui::toolkit::View* comp_table_view(const core::CompTable& table, bool summaries, const OpenPeer& open,
                                   const std::optional<components::ContextMenuHost>& host);

}  // namespace vek::app::peers
