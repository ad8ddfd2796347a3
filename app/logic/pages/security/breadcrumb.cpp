/*
 * Builds the trail's crumbs from a plain state value and carries out the clicks on its links.
 * `breadcrumb_crumbs` gives each history crumb its position in the list, and
 * `breadcrumb_history_click` takes that position back. Both clicks change several signals in one
 * batch, so followers do not see a half-changed page.
 */
#include "app/logic/pages/security/breadcrumb.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security {

std::string crumb_label(const state::RecentSecurity& security) {
  if (security.name.empty()) return security.symbol;
  return security.name + " (" + security.symbol + ")";
}

std::vector<Crumb> breadcrumb_crumbs(const BreadcrumbState& state) {
  std::vector<Crumb> out;
  if (state.origin) out.push_back({CrumbKind::Origin, std::string(state::view_label(*state.origin)), 0});
  // `i` is the history position, not the crumb's place in the trail: with an origin present,
  // history entry 0 is the second crumb.
  for (size_t i = 0; i < state.history.size(); ++i)
    out.push_back({CrumbKind::History, crumb_label(state.history[i]), i});
  if (state.current) out.push_back({CrumbKind::Current, crumb_label(*state.current), 0});
  return out;
}

components::EventFlow breadcrumb_origin_click(const BreadcrumbSignals& s, state::View origin) {
  reactive::batch([&] {
    s.selected.set(std::nullopt);
    s.detail.set(nullptr);
    s.history.set({});
    s.view.set(origin);
  });
  return components::EventFlow::Stop;
}

components::EventFlow breadcrumb_history_click(const BreadcrumbSignals& s, size_t index) {
  std::optional<state::RecentSecurity> entry;
  // Copied out first, because the truncation below removes this entry from the list.
  s.history.with_untracked([&](const std::vector<state::RecentSecurity>& list) {
    if (index < list.size()) entry = list[index];
  });
  if (!entry) return components::EventFlow::Stop;
  reactive::batch([&] {
    // Keeps what came before the clicked entry: index 1 of X, Y, Z leaves X in the history, and Y
    // becomes the selection.
    s.history.update(
        [&](std::vector<state::RecentSecurity>& list) { list.resize(std::min(list.size(), index)); });
    s.detail.set(nullptr);
    s.selected.set(std::move(entry));
  });
  return components::EventFlow::Stop;
}

theme::StyleRecord crumb_link_style(bool clickable) {
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, core::theme::ThemeToken::TextSecondary);
  if (clickable) {
    s.cursor = theme::Cursor::Pointer;
    s.hover.edit().color = theme::direct_color(t, core::theme::ThemeToken::TextPrimary);
  }
  return s;
}

theme::StyleRecord breadcrumb_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

}  // namespace vek::app::security
