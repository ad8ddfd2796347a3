#pragma once
// What the status bar and the activity log show, as texts and flags: the sync label, the
// saving indicator, the exchange-rate notice, the demo-data badge and each entry's glyph.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/state/view.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/fx_rates.h"
#include "core/theme/token.h"

namespace vek::app::status {

// "Syncing..." while a sync runs, else the last sync's description, else "Not synced".
std::string sync_label(bool syncing, const std::optional<std::string>& last_sync);

struct SaveStatus {
  // Reloaded: the open note was changed elsewhere with nothing unsaved, and shows the new text.
  enum class Phase : uint8_t { Idle, Saving, Saved, NotSaved, Reloaded };
  Phase phase = Phase::Idle;
  std::string detail;  // shown after "Saved · " (after "Not saved · " or "Reloaded · ": why)
  std::optional<core::Instant> saved_at{};  // UTC, so the age is read against the UTC now
  friend bool operator==(const SaveStatus&, const SaveStatus&) = default;
};

// Empty while idle, "Saving…", or "Saved · " and the detail.
std::string saving_label(const SaveStatus& status);
// The note-saving indicator shows only on the notes page and only when not idle.
bool saving_indicator_shown(state::View current, const SaveStatus& status);

// Exchange-rate coverage of the portfolio.
struct FxStatus {
  std::vector<core::Currency> currencies;            // distinct holding currencies, enumeration order
  std::vector<core::Currency> missing;               // held currencies no rate converts into the base
  std::optional<std::chrono::year_month_day> as_of;  // every one of them has a rate up to here
  bool refreshing = false;
  std::optional<core::Currency> base;
  friend bool operator==(const FxStatus&, const FxStatus&) = default;
};

// The coverage of a portfolio as the notice reads it: the currencies it holds (the base
// among them), those without any rate, and the date every other one has a rate up to.
FxStatus fx_status(const std::vector<core::Currency>& in_use, const core::FxCoverage& coverage,
                   core::Currency base, bool refreshing);

struct FxNotice {
  bool shown = false;    // the portfolio mixes currencies
  bool warning = false;  // some currency has no rate
  std::string text;
  std::string tooltip;
  friend bool operator==(const FxNotice&, const FxNotice&) = default;
};

// The notice for the status and today's local date.
FxNotice fx_notice(const FxStatus& fx, std::chrono::year_month_day today);

inline constexpr std::string_view kDemoDataText = "Demo data";
inline constexpr std::string_view kDemoDataTooltip =
    "This is the sample portfolio. Remove it with Reset all data in Settings > Privacy";

// The status glyph of an entry state and its colour.
struct Glyph {
  std::string_view text;
  core::theme::ThemeToken color;
};
// A running entry shows spinner frame `tick` mod 10; states above 3 read as failed.
Glyph activity_glyph(uint8_t state, uint32_t tick);
// Whether the entry's message is drawn in the failure colour.
bool entry_failed(const activity::ActivityEntry& entry);
// The glyph beside an entry: a finished entry that failed takes the failed glyph, never the
// check mark beside its failure-coloured message.
Glyph entry_glyph(const activity::ActivityEntry& entry, uint32_t tick);
// Whether the entry's glyph is the spinner, whose frame follows the tick.
bool entry_spins(const activity::ActivityEntry& entry);

// The one line the collapsed bar shows for the newest entry: "No activity" when empty.
inline constexpr std::string_view kNoActivity = "No activity";

}  // namespace vek::app::status
