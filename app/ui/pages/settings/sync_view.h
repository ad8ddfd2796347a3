#pragma once
// The Sync section: the relink warning, how sync works, the two last-sync rows, the price
// refresh and resync buttons, the missing-credentials note, the brokerage error, each
// linked account's transaction sync, the automatic sync card with the last attempt's
// sentence, and the imports card. Built each time the section shows.

#include <string_view>

#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/sync.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

toolkit::View* sync_section(const app::settings::SettingsContext& ctx);
// The label and the stamp's value as `last_sync_label` gives it, following the signal.
toolkit::View* last_sync_row(std::string_view label, reactive::Signal<std::optional<std::string>> stamp);
// One account's label and up to three lines, coloured against `today`.
toolkit::View* sync_status_rows(const app::settings::TransactionSyncRow& row, core::Date today);

// The section's pieces that follow the brokerage signals, each rebuilt when its signal
// changes and taking no room while it has nothing to show: the relink warning with its
// "Reconnect" button, the brokerage error line, and the transaction history panel (heading,
// note and one row per account).
toolkit::View* relink_warning(const app::settings::SyncInputs& in);
toolkit::View* error_line(const app::settings::SyncInputs& in);
toolkit::View* transaction_history(const app::settings::SyncInputs& in);
// The last attempt's sentence in its colour, following the signal.
QWidget* attempt_sentence(reactive::Signal<std::optional<app::settings::BrokerageSyncAttempt>> attempt);

}  // namespace vek::app::ui::settings
