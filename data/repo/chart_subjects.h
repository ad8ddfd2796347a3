#pragma once
// What the active security set reads of a stored chart workspace (the TOML text of
// chart_workspaces.spec): the texts of the Ticker subjects of its panes. This reads only
// the panes and their subjects; the chart workspace model, once it reads whole
// workspaces, takes its place behind the same function.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vek::data::repo {

// The Ticker texts of every pane in order, or why the workspace text does not read: TOML
// that does not parse, no `panes` list, a pane without `symbols`, or a subject that is
// none of "Portfolio", Ticker, Account, Tag or Watchlist.
vek::Result<std::vector<std::string>, std::string> chart_ticker_subjects(std::string_view spec);

}  // namespace vek::data::repo
