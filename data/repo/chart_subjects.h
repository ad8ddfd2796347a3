#pragma once
// What the active security set reads of a stored chart workspace (the TOML text of
// chart_workspaces.spec): the texts of the Ticker subjects of its panes.

#include <string>
#include <string_view>
#include <vector>

#include "core/chart/workspace_toml.h"
#include "core/result.h"

namespace vek::data::repo {

// The Ticker texts of every pane in order, or why the workspace text does not read as a
// whole workspace.
vek::Result<std::vector<std::string>, core::workspace_toml::DocumentError> chart_ticker_subjects(
    std::string_view spec);

}  // namespace vek::data::repo
