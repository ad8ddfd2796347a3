#pragma once
// Which series a chart pane shows: each subject of the pane (a ticker, an account, the
// portfolio, a tag's members) as the series key its history is cached under, its labels and
// the currency its values are in; a series named twice is shown once.

#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/chart/workspace.h"
#include "core/records.h"

namespace vek::app::chart_pane {

struct PaneSeries {
  core::PaneSubject origin;
  state::SeriesKey key;
  std::string label;
  std::optional<std::string> secondary;
  bool ticker = false;
  // A security's prices are in its own currency; an account's and the portfolio's values, and
  // a chart-only symbol's until its history names one, in the base.
  core::Currency currency = core::Currency::USD;
  bool own_currency = false;  // `currency` is the stored security's
  // A growth index (an account's; the portfolio's when compared): no amount, and its change
  // is its time-weighted return.
  bool growth = false;
};

// Where a ticker's history lives: its security's id, else the id a chart-only security of
// that symbol gets from the history worker (the symbol upper-cased).
state::SeriesKey ticker_key(const std::string& symbol, const std::vector<core::Security>& securities);
// The stored security of an id; none for a chart-only symbol.
const core::Security* security_of(const std::string& id, const std::vector<core::Security>& securities);

// The pane's series in the order of its subjects, each once.
std::vector<PaneSeries> pane_series(const core::Pane& pane, const std::vector<core::Security>& securities,
                                    const std::vector<state::HoldingRow>& rows,
                                    const std::vector<core::Account>& accounts,
                                    const state::SymbolTagMap& symbol_tags, core::Currency base);

}  // namespace vek::app::chart_pane
