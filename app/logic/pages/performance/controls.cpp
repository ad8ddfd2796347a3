/*
 * Turns the page's account lists into picker options and handles the clicks on the Benchmark and
 * Compare chips. Clicks read the signals untracked and write them in one batch, so a caller inside
 * an effect takes on no dependency and listeners see the linked changes together. The look
 * functions at the end build fresh records from the current theme.
 */
#include "app/logic/pages/performance/controls.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/account_order.h"
#include "app/logic/window/performance/account_scope.h"

namespace vek::app::performance {

using theme::ThemeToken;

std::vector<components::SelectOption> account_options(const AccountLists& lists) {
  std::vector<components::SelectOption> out;
  out.reserve(lists.accounts.size());
  for (const auto& [id, name] : lists.accounts) {
    std::string label = accounts::short_account_name(name);
    const bool snapshot = std::any_of(lists.snapshot_accounts.begin(), lists.snapshot_accounts.end(),
                                      [&](const auto& entry) { return entry.first == id; });
    // The suffix goes on after the name is shortened, so the shortening never sees it, and before
    // the sort, which gets finished labels.
    if (snapshot) label += kSnapshotSuffix;
    out.push_back({id, std::move(label)});
  }
  accounts::sort_account_options(out);
  return out;
}

std::string account_scope_summary(const std::vector<components::SelectOption>& options,
                                  const std::vector<std::string>& selected) {
  return filter_summary_label(selected, options);
}

void toggle_benchmark(bool available, reactive::Signal<bool> shown, reactive::Signal<size_t> mode) {
  if (!available) return;
  const bool turning_on = !shown.get_untracked();
  reactive::batch([&] {
    shown.set(turning_on);
    // Turning the benchmark off leaves the mode at 1; it does not return to what was shown before.
    if (turning_on) mode.set(1);
  });
}

void toggle_compare(bool available, reactive::Signal<bool> compare,
                    reactive::Signal<std::vector<std::string>> selection,
                    std::span<const std::pair<std::string, std::string>> accounts) {
  if (!available) return;
  const bool turning_on = !compare.get_untracked();
  reactive::batch([&] {
    compare.set(turning_on);
    // A selection already made is kept, and turning compare off leaves the selection as it stands.
    if (!turning_on || !selection.get_untracked().empty()) return;
    std::vector<std::string> every;
    every.reserve(accounts.size());
    for (const auto& account : accounts) every.push_back(account.first);
    selection.set(std::move(every));
  });
}

std::string_view benchmark_chip_hint(bool available) {
  return available ? kBenchmarkHint : kBenchmarkUnavailableHint;
}

std::string_view compare_chip_hint(bool available) {
  return available ? kCompareHint : kCompareUnavailableHint;
}

ModeOptionState chart_mode_option_state(size_t mode, size_t index, bool benchmark_shown,
                                        bool amounts_hidden) {
  // An option can be selected and disabled at once: mode 0 with amounts hidden gives index 0 both
  // flags.
  return {mode == index, index == 0 && (benchmark_shown || amounts_hidden)};
}

StyleRecord picker_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

StyleRecord picker_summary_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = theme::caption_primary_style();
  s.font_weight = t.fonts.weight_normal;
  return s;
}

StyleRecord picker_caret_style() {
  const theme::Theme t = theme::current();
  StyleRecord s;
  // A theme whose base size is zero or negative falls back to the body size before scaling.
  s.font_size = theme::scaled_size(t, t.fonts.size_base > 0 ? t.fonts.size_base : t.fonts.size_body);
  s.color = theme::color(t, ThemeToken::TextTertiary);
  s.padding.left = 8;
  return s;
}

}  // namespace vek::app::performance
