/*
 * Gives each test its own application state and catches what that state would save, so a test can
 * edit the overview and then read what was written. SetUp builds the state inside a child reactive
 * scope and installs two savers that append to settings and metric_saves; TearDown disposes the
 * scope. The savers hold a pointer to the fixture, so they must not be called once it is gone.
 * saved() takes rows out of settings as it returns them, while metric_saves keeps growing until
 * the test ends.
 */
#pragma once
// A window state for the overview dashboard's logic: the savers the window installs are
// replaced by recorders, so a test sees each settings row and metric list as written.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "core/json.h"
#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::testing {

class OverviewStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    install_savers();
  }
  void TearDown() override { scope.dispose(); }

  void install_savers() {
    s.shared->callbacks.jobs.preferences.save_overview_ui_pref =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& key, const std::string& value) { settings.emplace_back(key, value); });
    s.shared->callbacks.list_savers.save_overview_metric_prefs =
        std::make_shared<const std::function<void(const std::vector<data::config::MetricPref>&)>>(
            [this](const std::vector<data::config::MetricPref>& list) { metric_saves.push_back(list); });
  }
  void remove_savers() {
    s.shared->callbacks.jobs.preferences.save_overview_ui_pref = nullptr;
    s.shared->callbacks.list_savers.save_overview_metric_prefs = nullptr;
  }

  // The rows written under the key since the last call, oldest first.
  std::vector<std::string> saved(const std::string& key) {
    std::vector<std::string> out;
    std::vector<std::pair<std::string, std::string>> rest;
    for (auto& row : settings) {
      if (row.first == key)
        out.push_back(row.second);
      else
        rest.push_back(row);
    }
    // Only the rows under other keys go back, in their old order, so asking twice for one key
    // gives an empty second answer.
    settings = std::move(rest);
    return out;
  }

  using Layout = std::vector<data::config::WidgetPref>;
  void set_layout(Layout layout) { s.layout.overview_layout.set(std::move(layout)); }
  Layout layout() const { return s.layout.overview_layout.get_untracked(); }
  // "id:kind:size" for each widget, with "(hidden)" after hidden ones.
  std::vector<std::string> layout_summary() const {
    // Indexed by the number of the enum value, so the order here has to follow WidgetSize.
    static const char* kSizes[] = {"S", "T", "M", "L", "XL"};
    std::vector<std::string> out;
    for (const auto& w : layout())
      out.push_back(w.id + ":" + w.kind + ":" + kSizes[static_cast<int>(w.size)] +
                    (w.visible ? "" : "(hidden)"));
    return out;
  }

  reactive::Scope scope;
  state::AppState s;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<std::vector<data::config::MetricPref>> metric_saves;
};

inline data::config::WidgetPref widget(std::string id, std::string kind,
                                       data::config::WidgetSize size = data::config::WidgetSize::S,
                                       bool visible = true) {
  data::config::WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = size;
  w.visible = visible;
  return w;
}

// The JSON text of an option value, for comparisons.
inline std::string json_text(const core::json::Value& v) {
  // The value is written inside a list of one widget and then cut out. For the text "1Y" the list
  // ends in "options":{"v":"1Y"}}], where the last three characters close the options, the widget
  // and the list. This holds only while the options are the last thing written for a widget.
  data::config::WidgetPref holder;
  holder.id = "x";
  holder.kind = "x";
  holder.options["v"] = v;
  const std::string list = data::config::WidgetPref::write_list({holder});
  const std::string marker = "\"options\":{\"v\":";
  const size_t at = list.find(marker);
  return at == std::string::npos ? std::string()
                                 : list.substr(at + marker.size(), list.size() - at - marker.size() - 3);
}

}  // namespace vek::app::testing
