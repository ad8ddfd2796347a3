#pragma once
// A chart workspace saved into the store before a start: one pane on a held ticker, for the
// tests that meet the chart page with its drawings and indicators already there.

#include <string>
#include <utility>

#include "core/chart/workspace.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"

namespace vek::app::testing {

// The first held security's ticker the store lists; "" when none has one.
inline std::string first_held_ticker(data::SqliteRepository& repo) {
  const auto securities = data::repo::list_securities(repo);
  if (!securities.ok()) return {};
  for (const core::Security& sec : *securities)
    if (sec.ticker && sec.kind == core::SecurityKind::Held) return *sec.ticker;
  return {};
}

// A workspace of one pane showing `ticker` over all its history.
inline core::ChartWorkspace one_pane_workspace(const core::WorkspaceId& id, std::string name,
                                               const std::string& ticker) {
  core::ChartWorkspace ws;
  ws.id = id;
  ws.name = std::move(name);
  ws.time_range.kind = core::TimeRange::Kind::All;
  core::Pane pane;
  pane.symbols = {{core::PaneSubject::Kind::Ticker, ticker}};
  ws.panes = {pane};
  return ws;
}

}  // namespace vek::app::testing
