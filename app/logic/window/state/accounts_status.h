#pragma once
// The accounts list's rows, and what the new-account form and the change-tracking dialog are
// opened for.

#include <cstdint>
#include <optional>
#include <string>

#include "core/datetime.h"
#include "core/records.h"

namespace vek::app::state {

// One row of the accounts list, as the brokerage connections state delivers it: one per
// stored account, in the order the accounts are stored.
struct AccountListRow {
  std::string id;
  std::string type_label{};  // "Brokerage", "Roth IRA", … or a custom type's own text
  std::string institution{};
  std::string last_synced{};              // the last brokerage sync, local "%Y-%m-%d %H:%M", or "Never"
  std::optional<std::string> nickname{};  // for a linked account the brokerage's own name
  std::optional<std::string> display_name{};
  // The name pickers and groupings give the account when another one reads alike ("Brokerage
  // · Broker 1 (2)"); empty when its own name already tells it apart.
  std::string alike_name{};
  std::optional<std::string> color{};  // a TagColor key
  uint64_t transaction_count = 0;
  std::optional<core::Date> latest_snapshot{};  // the newest dated positions
  bool tracking = false;                        // true: snapshot tracking, false: ledger
  core::LinkedVia linked_via = core::LinkedVia::Manual;
  friend bool operator==(const AccountListRow&, const AccountListRow&) = default;
};

// Who opened the new-account form; the form treats them alike except Onboarding, which
// preselects snapshot tracking.
enum class AccountFormRequest : uint8_t { NewFromAccounts, NewFromSettings, NewFromCommand, Onboarding };

// What the change-tracking dialog is opened for.
struct TrackingDialogRequest {
  std::string account_id;
  std::string account_label;  // the name shown in the title
  uint64_t transaction_count = 0;
  bool snapshot = false;  // tracked by snapshots now
  friend bool operator==(const TrackingDialogRequest&, const TrackingDialogRequest&) = default;
};

}  // namespace vek::app::state
