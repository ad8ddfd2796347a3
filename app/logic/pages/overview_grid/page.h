#pragma once
// The Overview page around the widget grid: the context every child of the page receives,
// the date and quote-freshness line, the preset switcher's names, the floating customizing
// banner, and the page's derived values (the page-active flag, the history stamps the
// performance widgets follow, the market symbols asked for and the held symbols), each
// written only on a real change.

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/kit/sortable/state.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/performance/series.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::overview_grid {

inline constexpr std::array<std::string_view, 3> kPresetNames = {"Default", "Focus", "Research"};
inline constexpr std::string_view kPageTitle = "Overview";
inline constexpr std::string_view kCustomizingLabel = "Customizing";
inline constexpr std::string_view kCustomizingHint = "drag to rearrange · S/M/L resizes · − removes";
inline constexpr std::string_view kDoneLabel = "Done";
inline constexpr std::string_view kRemoveLabel = "−";
inline constexpr std::string_view kEmptyGridMessage = "No widgets. Right-click to add, or reset the layout.";
// The onboarding tour points at the preset switcher under this key.
inline constexpr uint32_t kPresetTourAnchor = 5;
inline constexpr double kBannerHintMinWidth = 900;

// The page's context, made once by the page; copies share its signals.
struct OverviewCtx {
  state::AppState state;
  state::Signal<Point> page_origin;  // the page root's window position
  state::Signal<Point> page_size;    // its width and height
  // Scroll steps the grid asks of the page while a card is dragged near an edge.
  state::Signal<sortable::ScrollRequest> scroll_delta;
  state::Signal<bool> overview_active;  // the Overview is the current page
  // Moves when the total, investment or benchmark history the performance widgets draw
  // changes.
  state::Signal<HistoryStamps> overview_series;
  state::Signal<std::vector<std::string>> held_symbols;
  // The page's performance statistics over the whole history (the page's derivation).
  state::Signal<performance::PerformanceMetrics> widget_data;
  // What the performance derivations compute from, kept while the page shows.
  state::Signal<std::shared_ptr<const performance::DerivationInputs>> derivation_inputs;
};

// What the page asks of the menus, which are built elsewhere: the page background's menu
// at a window point, and a widget's menu (with the grid's width, for its move entries).
// An absent entry opens nothing.
struct PageMenus {
  std::function<void(const OverviewCtx&, Point window)> background;
  std::function<void(const OverviewCtx&, const std::string& id, Point window, double grid_width)> widget;
};

// The market symbols last asked for, with the quote time they were asked at.
struct MarketRequest {
  std::vector<std::string> symbols;
  std::optional<std::string> quotes_as_of;
  friend bool operator==(const MarketRequest&, const MarketRequest&) = default;
};

// The context's signals and the page's effects, owned by the current reactive scope: the
// page-active flag and the history stamps as memos, the derivations' inputs, the market symbols of the
// visible market widgets asked for (snapshot and events) when they or the quote time change, and the held
// symbols kept.
OverviewCtx make_overview_ctx(const state::AppState& s);

// --- the date line --------------------------------------------------------------------

// "just now" below a minute (and for a time ahead), then "12m ago", "3h ago"; from a day on
// the calendar days, as every age in days reads: "2d ago".
std::string quote_age_text(core::Instant at, core::Instant now);
// "Sat Dec 19" of a local calendar time.
std::string local_date_text(const std::tm& local);
// Today's local date, then " · quotes as of " and the quotes' age when the stamp reads as
// an RFC 3339 time; the date alone otherwise.
std::string date_line_text(std::chrono::system_clock::time_point now,
                           const std::optional<std::string>& quotes_as_of);

// --- the banner -----------------------------------------------------------------------

// Centred over the page, never closer than 8 px to its left edge.
double banner_left(double page_width, double banner_width);
bool banner_hint_shown(double page_width);
// Stores the banner's width when it moved by more than half a pixel; true when stored.
bool store_banner_width(state::Signal<double> stored, double width);

// --- derived values -------------------------------------------------------------------

// A non-empty list asked at a quote time not asked before: stored, and true (the caller
// asks for it). An empty list is never asked and leaves the stored pair alone.
bool market_request_due(state::Signal<MarketRequest> stored, std::vector<std::string> symbols,
                        std::optional<std::string> quotes_as_of);
// Stores a non-empty list that differs from the stored one; an empty one keeps the old.
bool store_row_symbols(state::Signal<std::vector<std::string>> stored, std::vector<std::string> next);
// The portfolio's emptiness (read with tracking) stored when it changed; true when stored.
bool store_emptiness(state::Signal<bool> empty, const state::AppState& s);

// --- styles ---------------------------------------------------------------------------

using theme::StyleRecord;

StyleRecord page_scroll_style();
StyleRecord centring_row_style();
// Starts below the customizing banner while it shows.
StyleRecord page_column_style(bool customizing, double banner_height);
StyleRecord title_row_style();
StyleRecord date_line_style();
StyleRecord switcher_container_style();
StyleRecord preset_switcher_style();
StyleRecord preset_button_style(bool selected);
// Floats at `left`, that far from the page's top, while customizing.
inline constexpr double kBannerTop = 10;
StyleRecord banner_style(double left, bool shown);
StyleRecord banner_label_style();
StyleRecord banner_hint_style(bool shown);
StyleRecord done_button_style();
// A layer filling the page at that depth, not displayed while closed.
StyleRecord page_layer_style(int32_t z_index, bool shown);
// The card's "−" in its top-left corner: a circle of that size, that far from both edges.
inline constexpr double kRemoveInset = 4;
inline constexpr double kRemoveSize = 18;
StyleRecord remove_corner_button_style();
StyleRecord empty_grid_label_style();
StyleRecord empty_grid_box_style();
// The card body shown until the widget renderer draws the kind: its title and kind; in
// customizing mode it leaves the "−" its corner.
StyleRecord placeholder_body_style(bool customizing);
StyleRecord placeholder_title_style();
StyleRecord placeholder_detail_style();

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid {

// The Overview's two faces, full size: the dashboard hidden while the portfolio is empty,
// the welcome panel shown only then.
theme::StyleRecord full_size_hidden_style(state::Signal<bool> portfolio_empty);
theme::StyleRecord full_size_shown_style(state::Signal<bool> portfolio_empty);

}  // namespace vek::app::overview_grid
