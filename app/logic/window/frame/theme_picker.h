#pragma once
// The theme picker without a display: the themes it offers grouped by kind and filtered,
// the highlighted row, the live preview of the highlighted theme, and the two ways out
// (keep the previewed theme, or return to the one active at opening). It changes only the
// active theme and the preview flag; the window's settings follower writes `ui.theme` once
// the picker has closed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::theme {

struct ThemeGroup {
  core::theme::ThemeKind kind = core::theme::ThemeKind::Dark;
  std::vector<core::theme::Theme> themes;
  friend bool operator==(const ThemeGroup&, const ThemeGroup&) = default;
};

// The themes by kind (dark, light, high contrast), each kind in the list's order, keeping
// only names holding the filter's characters in order (smart case by ASCII letters, every
// other character exact); kinds left empty go.
std::vector<ThemeGroup> group_themes(const std::vector<core::theme::Theme>& themes, std::string_view filter);
std::vector<core::theme::Theme> flatten_groups(const std::vector<ThemeGroup>& groups);
// "DARK", "LIGHT" or "HIGH CONTRAST".
std::string_view group_heading(core::theme::ThemeKind kind);
// The row a raw position shows on a list of `count` rows: the last row at most, 0 on none.
size_t clamp_highlight(size_t raw, size_t count);
// The panel's distance from the top: 18 % of the backdrop, at least 48.
double picker_top_margin(double backdrop_height);

// How long a highlighted theme waits before it is shown, so a run of key presses shows
// only its end.
inline constexpr std::chrono::milliseconds kPreviewDelay{24};

struct ThemePickerInputs {
  reactive::Signal<core::theme::Theme> theme;
  reactive::Signal<bool> open;
  reactive::Signal<bool> preview_active;
  std::vector<core::theme::Theme> all_themes;  // read once, when the picker is built
  std::shared_ptr<animation::Scheduler> scheduler;
};

struct ThemePicker {
  reactive::Signal<core::theme::Theme> theme;
  reactive::Signal<bool> open;
  reactive::Signal<bool> preview_active;
  std::shared_ptr<const std::vector<core::theme::Theme>> all_themes;
  reactive::Signal<std::string> filter_text;
  reactive::Signal<size_t> raw_highlight;
  reactive::Signal<core::theme::Theme> opening_theme;
  reactive::Signal<double> backdrop_height;
  reactive::Memo<std::vector<ThemeGroup>> groups;
  reactive::Memo<std::vector<core::theme::Theme>> visible;
  reactive::Memo<size_t> highlight;  // the raw position clamped to the shown rows
  std::shared_ptr<bool> preview_pending;
  std::shared_ptr<animation::Scheduler> scheduler;
};

// Builds the picker's state and its effects (opening, clamping, preview) in the current
// scope; the window builds it once.
ThemePicker build_theme_picker(ThemePickerInputs in);

// Shows the highlighted theme unless it is already active (themes match by name).
void apply_highlighted(const ThemePicker& p);
// Enter or a row click: the highlighted theme stays and the picker closes.
void keep(const ThemePicker& p);
// Escape or a click beside the panel: the opening theme comes back and the picker closes.
void revert(const ThemePicker& p);

enum class PickerKey : uint8_t { Enter, Escape, Down, Up, Other };
// The filter field's key handler; other keys go on to the field.
components::EventFlow picker_key(const ThemePicker& p, PickerKey key);
void row_entered(const ThemePicker& p, size_t index);
void row_clicked(const ThemePicker& p, size_t index);
// A new backdrop height counts when it moves by more than a pixel.
void backdrop_resized(const ThemePicker& p, double height);

// True when the theme is the one the picker opened with (its "current" mark).
bool is_opening_theme(const ThemePicker& p, const core::theme::Theme& t);

// Looks of the picker, read from the active theme.
StyleRecord picker_backdrop_style(bool open);
StyleRecord picker_panel_style(double backdrop_height);
StyleRecord picker_title_style();
StyleRecord picker_filter_style();
StyleRecord picker_list_style();
StyleRecord picker_footer_style();
StyleRecord picker_heading_style();
StyleRecord picker_row_style(bool highlighted);
StyleRecord picker_row_name_style();
StyleRecord picker_current_mark_style();

inline constexpr int32_t kThemePickerZ = 1400;
inline constexpr std::string_view kPickerTitle = "Select Theme";
inline constexpr std::string_view kPickerPlaceholder = "Filter themes...";
inline constexpr std::string_view kPickerFooter = "\u21B5 keep   Esc revert";
inline constexpr std::string_view kCurrentMark = "current";

}  // namespace vek::app::theme
