#pragma once
// What the import review's per-row choices write: the security select's decision for a
// statement symbol, and the account picked for a statement account. The page reads the
// override maps when it plans the commit.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "core/currency.h"
#include "core/import.h"
#include "reactive/reactive.h"

namespace vek::app::import_review {

// The security select's values beside "create_stock", the default.
inline constexpr std::string_view kMapToExisting = "__map";
inline constexpr std::string_view kSkipRows = "__skip";

using SecurityOverrides = std::map<std::string, core::import::SecurityChoice>;
using AccountOverrides = std::map<std::string, core::import::AccountChoice>;

// One row of the unmatched-securities list, as its select sees it.
struct RowContext {
  std::string symbol_key;
  std::optional<std::string> planned_name;
  core::Currency planned_currency = core::Currency::USD;
  reactive::Signal<core::import::ImportDecisions> decisions;
  reactive::Signal<std::optional<std::string>> open_picker;  // the row whose "Map to existing…" is open
};

// The decision a value stands for; none for "__map", which decides nothing by itself.
std::optional<core::import::SecurityChoice> security_decision(const RowContext& row, std::string_view value);

// Stores the value, then records the row's decision in the decisions' security overrides,
// or opens the picker for "__map" and leaves an earlier decision in place.
void choose_security(reactive::Signal<std::string> value, const RowContext& row, const std::string& chosen);

// One account row of the "Assign account…" picker.
struct AccountPicker {
  std::string account_key;
  core::AccountId chosen;
  reactive::Signal<core::import::ImportDecisions> decisions;
  std::function<void()> close;
};

// Records the existing account for the statement account in the decisions' account
// overrides, replacing an earlier decision, and closes the picker; the click stops here.
components::EventFlow assign_account(const AccountPicker& picker);

}  // namespace vek::app::import_review
