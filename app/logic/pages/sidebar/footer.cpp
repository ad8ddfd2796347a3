/*
 * Turns the release status, updater state, network state and last sync time into the footer's
 * texts and looks. The tooltip and the badge share one attention test, so the dot and the words
 * about an update appear together. Nothing is kept between calls: theme colours and font sizes are
 * read when a style function runs, so a style has to be built again after the theme changes.
 */
#include "app/logic/pages/sidebar/footer.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/display_text.h"
#include "core/config/readers.h"
#include "core/unicode.h"

namespace vek::app::sidebar {

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Either source is enough: a nonzero updater state counts even without a release record.
bool update_needs_attention(const std::optional<state::ReleaseStatus>& release, uint8_t updater_state) {
  return updater_state != 0 || (release && release->support_state != 0);
}
}  // namespace

std::string sync_status_text(const std::optional<std::string>& last_sync_at, uint8_t network_state,
                             std::chrono::year_month_day today) {
  std::optional<core::Instant> at;
  // A timestamp that does not parse leaves `at` empty, so it reads like no sync at all.
  if (last_sync_at)
    if (auto parsed = core::parse_rfc3339(*last_sync_at)) at = *parsed;
  if (!at) return network_state == 2 ? "Offline" : "Not synced";
  // Offline the last sync still stands, as the status bar beside it says.
  return (network_state == 2 ? "Offline · synced " : "Synced ") + window::local_day_or_time_text(*at, today);
}

std::string settings_tooltip_text(const std::optional<state::ReleaseStatus>& release, uint8_t updater_state) {
  return update_needs_attention(release, updater_state) ? "Settings — update available" : "Settings";
}

theme::StyleRecord settings_badge_style(const std::optional<state::ReleaseStatus>& release,
                                        uint8_t updater_state) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  // 1 px in from the 24 px button box's top and right edges.
  s.inset.top = 1;
  // Box less dot less gap: 24 − 8 − 1 = 15, so the dot spans 15 to 23 and leaves 1 px on the
  // right. A change to the button's or the dot's size has to be carried into this sum.
  s.inset.left = 24 - 8 - 1;
  s.width = Length::px(8);
  s.height = Length::px(8);
  s.radius = 4;
  s.set_border(1.5, theme::color(T::BgSidebar));
  // Tested first because state 2 also passes update_needs_attention; in the other order a required
  // update would get the warning colour.
  if (release && release->support_state == 2) {
    s.background = theme::color(T::TextNegative);
  } else if (update_needs_attention(release, updater_state)) {
    s.background = theme::color(T::TextWarning);
  } else {
    s.display = theme::Display::None;
  }
  return s;
}

std::string guides_address(const core::config::LayeredConfig& layers) {
  const auto read = core::config::get_string(layers, kGuidesSetting);
  const std::string* text = read.get();
  // A failed read and a setting of blanks alone both end as an empty string.
  return text ? std::string(core::unicode::trim(*text)) : std::string();
}

theme::StyleRecord footer_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = theme::Edges{9, 10, 9, 12};
  s.row_gap = 2;
  s.border_top = {1.0, theme::color(T::BorderSubtle)};
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord footer_top_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.column_gap = kFooterGap;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord footer_logo_badge_style() {
  StyleRecord s;
  s.width = Length::px(kFooterBadgeWidth);
  s.height = Length::px(kFooterBadgeWidth);
  s.min_width = Length::px(kFooterBadgeWidth);
  s.radius = 6;
  s.background = theme::color(T::BgElevated);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord footer_product_style() {
  StyleRecord s;
  s.font_size = theme::scaled_size(theme::current(), 11.5);
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(T::TextPrimary);
  return s;
}

// The left margin comes to 24 + 8 = 32 px, the badge's width plus the top row's gap, which lines
// the text up with the name.
theme::StyleRecord footer_sync_style() {
  StyleRecord s;
  s.font_size = theme::scaled_size(theme::current(), 10);
  s.color = theme::color(T::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // Lets the line become narrower than its text, which the ellipsis needs.
  s.min_width = Length::px(0);
  // Under the name, beside the badge's column, across the buttons' width too.
  s.margin.left = kFooterBadgeWidth + kFooterGap;
  return s;
}

theme::StyleRecord footer_spacer_style() {
  StyleRecord s;
  // Takes the row's free width and so pushes what follows to the far end.
  s.flex_grow = 1;
  s.min_width = Length::px(2);
  return s;
}

theme::StyleRecord footer_buttons_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 4;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord footer_settings_box_style() {
  StyleRecord s;
  // Makes this box the reference for the badge's absolute offsets.
  s.position = theme::Position::Relative;
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::sidebar
