#pragma once
// The builders of the pages that are built; the others show their placeholder until their
// own builder is listed here.

#include <QWidget>
#include <functional>

#include "app/logic/window/state/app_state.h"
#include "app/ui/window/frame/page_host_view.h"

namespace vek::app::ui::views {

frame::PageBuilders page_builders(const state::AppState& s);
// The account form and the change-tracking dialog over the window.
std::function<void(QWidget* window, state::Signal<double> window_width)> account_dialogs(
    const state::AppState& s);
// The import review's two dialogs over the window.
std::function<void(QWidget* window)> review_dialogs(const state::AppState& s);
// The security and tag pickers and the delete-tag dialog over the window.
std::function<void(QWidget* window)> tag_layers(const state::AppState& s);
// The global search over the window.
std::function<void(QWidget* window)> search_layer(const state::AppState& s);
// The chart's indicator documentation card over the window.
std::function<void(QWidget* window)> indicator_docs_layer(const state::AppState& s);

}  // namespace vek::app::ui::views
