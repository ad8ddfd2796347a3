#pragma once
// The accounts list's rows, what the new-account form and the change-tracking dialog are
// opened for, and where the account edits the window handed to a write job stand.

#include <atomic>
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

// A number for one write the window hands to a job, unique in the run, so the job's word on
// it reaches the form that asked even when another write's word comes in the same turn.
inline uint64_t next_write_ticket() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// A job's word on the write of one ticket: it waits for another program's hold on the
// database to go, it is stored, or it was refused (and nothing of it was stored).
struct WriteNotice {
  enum class Stage : uint8_t { Held, Stored, Refused };
  uint64_t ticket = 0;
  Stage stage = Stage::Stored;
  std::string text{};  // Refused: why, as the person reads it; Stored: the line a toast shows
  friend bool operator==(const WriteNotice&, const WriteNotice&) = default;
};

// A display name (and colour) handed to the write job and not stored yet, or refused: the
// settings row's editor shows it, typed text and reason, until it is stored or given up,
// whether or not the editor was open when the word came.
struct AccountDisplayDraft {
  std::string account_id;
  std::string name_text;  // as typed
  uint64_t ticket = 0;
  std::optional<std::string> color{};    // the colour key handed on with it
  bool closes_editor = true;             // a Save's; a colour picked keeps the editor open
  bool held = false;                     // the job waits for another program's hold to go
  bool quit_asked = false;               // a quit waits for its word: it quits once stored
  std::optional<std::string> refusal{};  // none: the write still runs
  friend bool operator==(const AccountDisplayDraft&, const AccountDisplayDraft&) = default;
};

}  // namespace vek::app::state
