#pragma once
// The chart inspector's panel: the tab row with its close glyph over the three contents,
// all built once (only the current one shows). Where it sits, docked or sliding over the
// panes, is its host's: the panel writes its placement on every frame of the slide.

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "app/logic/pages/chart/shell/workspace_body.h"
#include "app/logic/window/state/records.h"
#include "core/config/config.h"

namespace vek::app::ui::inspector {

struct InspectorTabSpec {
  std::string_view label;
  // Called once with the signal that holds while the panel is fully open.
  std::function<QWidget*(reactive::Signal<bool>)> build;
  state::InspectorTab tab = state::InspectorTab::Indicators;
};

struct PanelInputs {
  reactive::Signal<bool> open;
  reactive::Signal<state::InspectorTab> tab;
  reactive::Signal<bool> docked;
  reactive::Signal<double> width;
  reactive::Signal<core::config::LayeredConfig> config;
  // Keeps a chosen tab across runs ("charts.inspector.last_tab"); empty: this run only.
  std::function<void(const std::string&, const std::string&)> save_setting;
  // Written by the panel; its host places it from this.
  reactive::Signal<app::chart_shell::PanelPlacement> placement;
  reactive::Signal<bool> fully_open;
};

QWidget* panel_shell(const PanelInputs& in, std::vector<InspectorTabSpec> tabs);

}  // namespace vek::app::ui::inspector
