#pragma once
// The overview's widget renderer: one card per widget of the layout, a header (title,
// subtitle, the builder's controls, the size chips while customizing, the options gear)
// over the body its kind's builder makes. The metric, risk and activity bodies are built
// here, the other kinds' in their own files.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/pages/overview_grid/risk_rows.h"
#include "app/ui/kit/toolkit/view.h"
#include "data/config/pref_lists.h"

namespace vek::app::ui::overview_grid {

// What a kind's builder hands the card.
struct WidgetBody {
  std::optional<std::string> title;         // none: the catalog card's title
  std::function<std::string()> subtitle{};  // read in a binding; empty: none
  QWidget* header_extra = nullptr;          // shown in normal mode
  QWidget* body = nullptr;
};

// Marks a view whose presses never start a card's drag (the gear and the size chips).
inline constexpr const char* kNoDragProperty = "overview-no-drag";
// Marks the part of a card whose press starts a drag outside customizing mode.
inline constexpr const char* kDragHandleProperty = "overview-drag-handle";

// The whole card, in the current reactive scope.
toolkit::View* render_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref,
                             bool customizing);

WidgetBody metric_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
WidgetBody risk_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
WidgetBody activity_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
WidgetBody performance_widget(const app::overview_grid::OverviewCtx& ctx,
                              const data::config::WidgetPref& pref);
WidgetBody tags_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
// The tags body over the derived rows: the empty message, or the held tags (sorted "name",
// "exp" or by day change) with exposure bars for "exp".
QWidget* tags_list(const state::AppState& s, const app::overview_grid::TagListResult& rows,
                   const std::string& show, double height);

// The activity body's list: the ordered transactions page by page, each page's rows read
// from the state's transaction rows as it is built.
QWidget* activity_list(const state::AppState& s, app::overview_grid::ActivityOrderHandle order,
                       double height);
// A derived body's look until its first answer: the body's box, empty.
QWidget* pending_body();

WidgetBody income_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
// The income card's events over the state's positions and market events, read once: the
// empty message, or the upcoming and recently reported events of the window as of `today`.
QWidget* events_list(const state::AppState& s, const app::overview_grid::EventWindow& window, double height,
                     core::Date today);

WidgetBody market_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref);
// The market card's rows over the snapshot map it keeps: the empty message without
// symbols, else one row per symbol in their order.
QWidget* market_snapshot_body(const state::AppState& s, std::vector<std::string> symbols,
                              state::MarketSnapshotMap rows, bool sparklines, double height);

// The risk tiles in rows of `columns` (at least 1), the last row completed by fillers.
toolkit::View* risk_stat_grid(const std::vector<app::overview_grid::RiskMetricRow>& rows, uint32_t columns,
                              float value_size);

}  // namespace vek::app::ui::overview_grid
