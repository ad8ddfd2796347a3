#pragma once
// The Performance page's chart controls without their views: the account scope picker's
// options and summary, the Benchmark, Compare and Events chips with their clicks, and the
// Value / Return switch whose "Value" is refused while the benchmark shows or amounts are
// hidden. The controls only write page signals; the data loading reads them.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

inline constexpr std::string_view kAccountsCaption = "Accounts";
inline constexpr std::string_view kSnapshotSuffix = " \u00B7 Snapshot";
inline constexpr double kPickerMinWidth = 200;
inline constexpr double kPickerGap = 4;

// The picker's input: the snapshot's accounts and the ones recorded as dated snapshots,
// each (id, name).
struct AccountLists {
  std::vector<std::pair<std::string, std::string>> accounts;
  std::vector<std::pair<std::string, std::string>> snapshot_accounts;
  friend bool operator==(const AccountLists&, const AccountLists&) = default;
};

// One option per account in list order: its short name, " · Snapshot" appended for a
// snapshot account (ids compared byte for byte).
std::vector<components::SelectOption> account_options(const AccountLists& lists);
// "All accounts" (no options, none selected or at least as many as the options), the one
// selected option's label (the id itself when none has it), else "{n} of {total} selected".
std::string account_scope_summary(const std::vector<components::SelectOption>& options,
                                  const std::vector<std::string>& selected);
// Where the popover opens: under the button by 4, at least 200 wide.
struct PickerPlacement {
  double x = 0, y = 0, width = 0;
  friend bool operator==(const PickerPlacement&, const PickerPlacement&) = default;
};

// The chips' clicks. Benchmark: refused while unavailable; turning it on switches to
// Return. Compare: refused while unavailable; turning it on with nothing selected selects
// every account in list order.
void toggle_benchmark(bool available, reactive::Signal<bool> shown, reactive::Signal<size_t> mode);
void toggle_compare(bool available, reactive::Signal<bool> compare,
                    reactive::Signal<std::vector<std::string>> selection,
                    std::span<const std::pair<std::string, std::string>> accounts);
// What the chips' tooltips say: what each shows, or, while it cannot be used, why, so a
// click that changes nothing is not left unexplained.
inline constexpr std::string_view kBenchmarkHint = "Show the benchmark's return beside the portfolio's";
inline constexpr std::string_view kBenchmarkUnavailableHint =
    "No benchmark history stored yet; it shows once its prices are fetched";
inline constexpr std::string_view kCompareHint = "One line per account";
inline constexpr std::string_view kCompareUnavailableHint = "Compare needs two or more accounts in view";
std::string_view benchmark_chip_hint(bool available);
std::string_view compare_chip_hint(bool available);

// One option of the Value / Return switch: selected when the mode is its index; "Value"
// (0) disabled while the benchmark shows or amounts are hidden.
struct ModeOptionState {
  bool selected = false;
  bool disabled = false;
  friend bool operator==(const ModeOptionState&, const ModeOptionState&) = default;
};
ModeOptionState chart_mode_option_state(size_t mode, size_t index, bool benchmark_shown, bool amounts_hidden);

// --- looks ------------------------------------------------------------------------------

using theme::StyleRecord;

// The chips' look and the Events chip's flip are the kit's (kit/charts/toggle_chips.h).
// The picker's row: centred, gaps 6.
StyleRecord picker_row_style();
// The button's summary (caption, TextPrimary) and caret (TextTertiary, 8 to its left).
StyleRecord picker_summary_style();
StyleRecord picker_caret_style();

}  // namespace vek::app::performance
