/*
 * Turns the state of syncs, note saving, exchange rates and activity entries into the texts, flags
 * and glyphs of the status area. For exchange rates, fx_status first works out which held
 * currencies can't be converted, and fx_notice then words that result for a given day. For
 * activity entries, entry_failed is the shared test behind the glyph and the spinner check, so the
 * two agree. Nothing is stored between calls: the caller passes the tick and the date.
 */
#include "app/logic/kit/status/status_text.h"

#include <algorithm>
#include <array>

#include "core/data_age.h"

namespace vek::app::status {
namespace {

using core::theme::ThemeToken;

constexpr std::array<std::string_view, 10> kSpinner = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};

// Keeps the list's order. The separator goes in before a code once something is written, so a
// skipped first currency leaves no leading comma.
std::string join_codes(const std::vector<core::Currency>& list, std::optional<core::Currency> leave_out) {
  std::string out;
  for (core::Currency c : list) {
    if (leave_out && c == *leave_out) continue;
    if (!out.empty()) out += ", ";
    out += core::code(c);
  }
  return out;
}

// Without a base, two currencies are needed to mix. With one, a single foreign currency is enough:
// holdings in USD alone mix when the base is EUR.
bool mixes_currencies(const FxStatus& fx) {
  if (!fx.base) return fx.currencies.size() >= 2;
  for (core::Currency c : fx.currencies)
    if (c != *fx.base) return true;
  return false;
}

std::string age_text(std::chrono::year_month_day as_of, std::chrono::year_month_day today) {
  const int64_t days = core::days_old(as_of, today);
  // Also catches a negative age, when the rate's date is ahead of today's local date. An age of 3
  // gives "3d".
  if (days < 1) return "today";
  return std::to_string(days) + "d";
}

}  // namespace

std::string sync_label(bool syncing, const std::optional<std::string>& last_sync) {
  if (syncing) return "Syncing...";
  if (last_sync) return *last_sync;
  return "Not synced";
}

// saved_at plays no part here: whatever the line says about time or cause must already be in
// detail.
std::string saving_label(const SaveStatus& status) {
  switch (status.phase) {
    case SaveStatus::Phase::Idle: return {};
    case SaveStatus::Phase::Saving: return "Saving…";
    case SaveStatus::Phase::Saved: return "Saved · " + status.detail;
    case SaveStatus::Phase::NotSaved: return "Not saved · " + status.detail;
    case SaveStatus::Phase::Reloaded: return "Reloaded · " + status.detail;
  }
  // Reached when phase holds a number outside the enumeration.
  return {};
}

bool saving_indicator_shown(state::View current, const SaveStatus& status) {
  return current == state::View::Notes && status.phase != SaveStatus::Phase::Idle;
}

FxStatus fx_status(const std::vector<core::Currency>& in_use, const core::FxCoverage& coverage,
                   core::Currency base, bool refreshing) {
  // Rates are kept against the dollar: without the base's own, nothing held in another
  // currency converts, the dollar among them. The list names what is left out, never the base.
  const core::Currency base_rate = base == core::Currency::GBX ? core::Currency::GBP : base;
  // GBX has no rate of its own and goes by that of GBP, for the base here and for held currencies
  // in the loop.
  const bool base_missing =
      std::find(coverage.missing.begin(), coverage.missing.end(), base_rate) != coverage.missing.end();
  std::vector<core::Currency> left_out;
  for (core::Currency c : in_use) {
    if (c == base) continue;
    const core::Currency rate = c == core::Currency::GBX ? core::Currency::GBP : c;
    // With base EUR and USD, EUR and GBX in use, a missing GBP leaves out GBX; a missing EUR
    // leaves out both USD and GBX.
    if (base_missing ||
        std::find(coverage.missing.begin(), coverage.missing.end(), rate) != coverage.missing.end())
      left_out.push_back(c);
  }
  // Fills FxStatus by position, so this order must follow its field order.
  return {in_use, std::move(left_out), coverage.as_of, refreshing, base};
}

FxNotice fx_notice(const FxStatus& fx, std::chrono::year_month_day today) {
  FxNotice notice;
  notice.warning = !fx.missing.empty();
  notice.tooltip =
      notice.warning
          ? "No exchange rate yet for these currencies; their value is left out of portfolio totals."
          : "Portfolio totals are converted to your base currency. Click to change it.";
  notice.shown = mixes_currencies(fx);
  // The text stays empty for a hidden notice, though warning and tooltip are already set.
  if (!notice.shown) return notice;
  // A refresh takes over the text even when rates are missing; warning and the tooltip still
  // report them.
  if (fx.refreshing) {
    notice.text = "● FX refreshing";
  } else if (notice.warning) {
    notice.text = "● FX missing: " + join_codes(fx.missing, std::nullopt);
  } else {
    // The base is left out, as it needs no conversion: EUR and USD held with base EUR lists just
    // USD.
    notice.text = "● FX " + join_codes(fx.currencies, fx.base);
    if (fx.as_of) notice.text += " · " + age_text(*fx.as_of, today);
  }
  return notice;
}

Glyph activity_glyph(uint8_t state, uint32_t tick) {
  switch (state) {
    // The remainder keeps any tick inside the array: tick 23 shows frame 3.
    case activity::kRunning: return {kSpinner[tick % kSpinner.size()], ThemeToken::TextSecondary};
    case activity::kFinished: return {"✓", ThemeToken::TextPositive};
    case activity::kFinishedWithWarning: return {"⚠", ThemeToken::TextWarning};
    default: return {"✗", ThemeToken::TextNegative};
  }
}

bool entry_failed(const activity::ActivityEntry& entry) {
  // A running entry isn't failed by its outcome, which counts once the entry has left that state.
  return entry.state >= activity::kStateFailed ||
         (entry.state != activity::kRunning && entry.outcome == activity::kFailed);
}

Glyph entry_glyph(const activity::ActivityEntry& entry, uint32_t tick) {
  return activity_glyph(entry_failed(entry) ? activity::kStateFailed : entry.state, tick);
}

// True when entry_glyph would pick a spinner frame, the one case where its result changes with the
// tick.
bool entry_spins(const activity::ActivityEntry& entry) {
  return !entry_failed(entry) && entry.state == activity::kRunning;
}

}  // namespace vek::app::status
