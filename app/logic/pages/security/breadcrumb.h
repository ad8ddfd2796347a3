#pragma once
// The security page's trail: the page the person came from, the securities visited before
// and the one shown now; every crumb but the last is a link back.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "reactive/reactive.h"

namespace vek::app::security {

struct BreadcrumbState {
  std::optional<state::View> origin;
  std::vector<state::RecentSecurity> history;  // oldest first
  std::optional<state::RecentSecurity> current;
  friend bool operator==(const BreadcrumbState&, const BreadcrumbState&) = default;
};

// The signals the links change.
struct BreadcrumbSignals {
  reactive::Signal<std::optional<state::RecentSecurity>> selected;
  reactive::Signal<std::shared_ptr<const state::SecurityResearch>> detail;
  reactive::Signal<std::vector<state::RecentSecurity>> history;
  reactive::Signal<state::View> view;
};

// "{name} ({symbol})", or the symbol alone for an empty name.
std::string crumb_label(const state::RecentSecurity& security);

enum class CrumbKind : uint8_t { Origin, History, Current };
struct Crumb {
  CrumbKind kind = CrumbKind::Current;
  std::string text;
  size_t index = 0;  // of a history entry
  friend bool operator==(const Crumb&, const Crumb&) = default;
};
// In order: the origin page's name, each history entry, the current security; a separator
// goes before every crumb but the first.
std::vector<Crumb> breadcrumb_crumbs(const BreadcrumbState& state);

// The origin link: no selection, no detail, an empty history, then the origin page.
components::EventFlow breadcrumb_origin_click(const BreadcrumbSignals& s, state::View origin);
// A history link: entry `index` shown again and it and every later entry leave the
// history; nothing when the history has become shorter since the trail was built.
components::EventFlow breadcrumb_history_click(const BreadcrumbSignals& s, size_t index);

// Caption size, TextSecondary; clickable: pointer, TextPrimary (direct) while hovered.
theme::StyleRecord crumb_link_style(bool clickable);
// Centred, gaps 6.
theme::StyleRecord breadcrumb_row_style();

}  // namespace vek::app::security
