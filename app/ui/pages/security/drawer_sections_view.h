#pragma once
// The drawer's column: the header and its close button, the earnings line, the tag chips,
// the range switch and the detail body's sections, each data-bound section in a host that
// builds it again, in a fresh scope, whenever what its key reads changes.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/frame/drawer_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

// One section: `key` runs in the host's effect (what it reads becomes the trigger), then the
// content is built from its result without tracking. Every run rebuilds; keys are never
// compared. A content of null leaves the host hidden.
template <class K>
ui::toolkit::View* section_host(std::function<K()> key, std::function<QWidget*(const K&)> content) {
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Column);
  const auto empty = host->scope().run([] { return reactive::create_signal(false); });
  ui::toolkit::bind(host, [empty] {
    app::theme::StyleRecord s = app::security::drawer_stack_style(0);
    if (empty.get()) s.display = app::theme::Display::None;
    return s;
  });
  ui::toolkit::dyn_child(host, [empty, key = std::move(key), content = std::move(content)]() -> QWidget* {
    const K k = key();
    QWidget* child = reactive::untrack([&] { return content(k); });
    if (empty.get_untracked() != (child == nullptr)) empty.set(child == nullptr);
    return child;
  });
  return host;
}

// What the sections read: the holding, its range and the drawer it sits in.
struct DrawerInputs {
  state::Signal<app::security::DrawerHolding> holding;
  state::Signal<state::DrawerRange> range;
  app::security::DrawerKind kind = app::security::DrawerKind::Holdings;
  std::function<void()> close;
  // The holdings drawer's: whether the holding keeps dated snapshots (read tracked), and
  // its dated history where the lots stand (none: the lots).
  std::function<bool()> snapshot_mode;
  ui::frame::HoldingHistory history;
};

// The title host, a spacer and "Close"; the title names the security as `securities` (the
// window's records, read tracked) name it now.
ui::toolkit::View* drawer_header(
    state::Signal<app::security::DrawerHolding> holding, std::function<void()> close,
    std::optional<state::Signal<std::vector<core::Security>>> securities = std::nullopt);
// "1Y", "5Y", "MAX".
ui::toolkit::View* drawer_range_switch(state::Signal<state::DrawerRange> range);
// "Company", the profile of the matching overview, and "View full details →".
ui::toolkit::View* company_card(const state::AppState& s, const DrawerInputs& in);
// Profile and metrics tiles and the description; null without an overview.
QWidget* company_profile_body(const std::optional<core::CompanyOverview>& overview);
// The YTD, 1Y and 5Y tiles; null without returns.
QWidget* return_chips(const std::optional<core::split_adjust::PriceReturns>& returns);
// The quarterly "Financials" chart, or its empty message; null without a key.
QWidget* quarterly_financials_section(const std::optional<app::security::QuarterlyFinancialsKey>& key);
// "Revenue vs Earnings" of the overview's quarters; null without any.
QWidget* revenue_vs_earnings_section(const std::optional<core::CompanyOverview>& overview);

// The eight sections every body shows, in order: price history, notes, company, valuation,
// ownership, quarterly financials, trailing returns, revenue and earnings.
void add_drawer_sections(ui::toolkit::View* body, const state::AppState& s, const DrawerInputs& in);

// The whole column for one holding.
ui::toolkit::View* drawer_column(const state::AppState& s, const DrawerInputs& in);
// The two drawers' columns for the window's frame; `history` is the holdings drawer's.
ui::frame::DrawerContents drawer_contents(const state::AppState& s, ui::frame::HoldingHistory history = {});

}  // namespace vek::app::ui::security
