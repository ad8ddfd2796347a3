#pragma once
// The dated positions editor's state: one record of signals and callbacks the positions
// drawer builds once and every part of the editor copies, its editable rows, and the
// actions on them (adding and removing rows, the save and the removal of a stored row, each
// ended by its job's word on its ticket, filling the form from the latest stored snapshot and
// following what is stored, following the window's open requests).

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/pages/accounts/dated_positions.h"
#include "app/logic/window/state/accounts_status.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"
#include "data/repo/holding_snapshots.h"
#include "reactive/reactive.h"

namespace vek::app::animation {
class Scheduler;
}

namespace vek::app::accounts {

template <class T>
using Signal = reactive::Signal<T>;

// What the editor knows of a security: its label (what pickers and history rows show) and
// its latest price, when one is known, in the security's own currency.
struct SecurityEntry {
  std::string id;
  std::string name;
  std::string label;
  std::optional<core::Decimal> latest_price;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const SecurityEntry&, const SecurityEntry&) = default;
};
using SecurityMap = std::map<std::string, SecurityEntry>;

// One editable position; its texts live in signals of their own, so copies share them.
struct PositionRow {
  uint64_t id = 0;
  Signal<std::string> ticker;
  Signal<std::string> quantity;
  Signal<std::string> cost_basis;
  friend bool operator==(const PositionRow&, const PositionRow&) = default;
};

// Stores one snapshot's rows for (account id, as-of date) under a ticket; returns at once.
using SnapshotWriter = std::function<void(const std::string&, core::Date,
                                          const std::vector<data::repo::HoldingSnapshot>&, uint64_t ticket)>;
// Deletes one stored row by (account id, security id, as-of date) under a ticket.
using RemoveSnapshot = std::shared_ptr<
    const std::function<void(const std::string&, const std::string&, core::Date, uint64_t ticket)>>;
using Callback = std::shared_ptr<const std::function<void()>>;

// The field the last refused save names: its kind and, for a position's field, its row.
struct RefusedField {
  SnapshotField field = SnapshotField::None;
  uint64_t row_id = 0;
  friend bool operator==(const RefusedField&, const RefusedField&) = default;
};

// The form as the account's latest stored date fills it.
struct LoadedForm {
  std::optional<std::string> as_of;              // none: no stored rows, today's date
  std::optional<std::string> total;              // the value-only row's amount
  std::vector<std::array<std::string, 3>> rows;  // ticker, quantity, cost basis
  std::optional<core::Currency> currency;        // the rows' (one save writes one)
  friend bool operator==(const LoadedForm&, const LoadedForm&) = default;
};

// The form's texts as a save handed them on, kept until the job says the rows are stored:
// a refusal puts them back in the editor, also when it was closed meanwhile.
struct TypedForm {
  std::string account_id;
  std::string as_of;
  bool total_value_only = false;
  std::string total_value;
  std::vector<std::array<std::string, 3>> rows;
  std::optional<core::Currency> currency;
  friend bool operator==(const TypedForm&, const TypedForm&) = default;
};

// A save whose job has not said how it went.
struct PendingSave {
  uint64_t ticket = 0;
  TypedForm typed;
  bool held = false;        // it waits for another program's hold on the database to go
  bool quit_asked = false;  // a quit waits for its word: it quits once stored
  friend bool operator==(const PendingSave&, const PendingSave&) = default;
};

// A save the job refused, its texts and why, for the editor to put back.
struct RefusedSave {
  TypedForm typed;
  std::string why;
  friend bool operator==(const RefusedSave&, const RefusedSave&) = default;
};

// A stored row's removal whose job has not said how it went.
struct PendingRemoval {
  std::string account_id;
  std::string security_id;
  core::Date as_of;
  friend bool operator==(const PendingRemoval&, const PendingRemoval&) = default;
};

struct DatedPositionsState {
  Callback add_row;
  Callback save;
  Callback quit;  // asks the window to quit again, once a save a quit waited for is stored
  Signal<std::optional<std::string>> editing_account;
  Signal<std::vector<core::Account>> accounts;
  Signal<std::vector<data::repo::HoldingSnapshot>> snapshots;
  Signal<SecurityMap> securities;
  Signal<core::Currency> currency;  // the window's base currency
  // The currency of the stored rows the form was filled from: the figures shown are in it,
  // so a save keeps it whatever the base currency has become. None for an empty form.
  Signal<std::optional<core::Currency>> loaded_currency;
  Signal<std::string> as_of;
  Signal<bool> total_value_only;
  Signal<std::string> total_value;
  Signal<std::vector<PositionRow>> rows;
  Signal<bool> saving;  // the shown account's save runs
  Signal<std::optional<std::string>> error;
  Signal<std::optional<RefusedField>> refused;      // drawn refused while `error` says why
  Signal<std::optional<std::string>> save_failure;  // the last write's refusal, as the job said it
  Signal<std::optional<PendingSave>> pending_save;
  Signal<std::map<uint64_t, PendingRemoval>> removing;  // by ticket
  // What the loader last filled the form with for the shown account: typing is measured
  // against it, and a change of the stored rows refills a form nobody typed in.
  Signal<LoadedForm> loaded;
  // A refused save's texts for the loader to put back instead of the stored rows.
  Signal<std::optional<RefusedSave>> restore;
  Signal<std::vector<state::WriteNotice>> notices;  // the window's last delivery
  std::shared_ptr<const void> database;             // kept for the history; the views never read it
  Signal<bool> history_ready;
  RemoveSnapshot remove_snapshot;                 // none: history rows offer "Remove" but do nothing
  DecimalMark decimal_mark = DecimalMark::Point;  // the person's locale's
  std::function<core::Date()> today;              // the latest date a save takes; none: no bound
};

// The signals of a fresh state in the current scope, with the window's signals given;
// callbacks are left empty.
struct WindowSignals {
  Signal<std::optional<std::string>> editing_account;
  Signal<std::vector<core::Account>> accounts;
  Signal<std::vector<data::repo::HoldingSnapshot>> snapshots;
  Signal<SecurityMap> securities;
  Signal<core::Currency> currency;
  Signal<std::vector<state::WriteNotice>> notices;  // the account jobs' words on their tickets
};
DatedPositionsState make_dated_positions_state(const WindowSignals& window, std::string today);

// What the form's amounts are in and a save stores: the loaded rows' currency, else the
// base currency (tracked).
core::Currency editor_currency(const Signal<std::optional<core::Currency>>& loaded,
                               const Signal<core::Currency>& base);

// The label the map holds for the id, else the id itself.
std::string security_label(std::string_view security_id, const SecurityMap& securities);

// The editor's securities: every stored security labelled by its id, with the latest
// price the window has for it.
SecurityMap security_map(const std::vector<core::Security>& securities,
                         const std::map<std::string, core::Decimal>& latest_prices);

// Appends a row with the next id from the counter and three empty texts made in `scope`;
// nothing once the scope is gone.
void add_position_row(Signal<std::vector<PositionRow>> rows, uint64_t& counter, reactive::Scope scope);
// Keeps every row whose id differs, in order; readers are told even when none went.
void remove_position_row(Signal<std::vector<PositionRow>> rows, uint64_t id);

// The value cell: quantity × latest price of the ticker's security (ASCII case folded,
// first in key order), in the security's currency (the price's, not the account's),
// masked while amounts are hidden; "—" when it cannot be computed (no ticker, no match,
// no price, no quantity, out of range).
std::string position_value_text(std::string_view ticker, std::string_view quantity,
                                const SecurityMap& securities, DecimalMark mark = DecimalMark::Point);

// The picker's (security id, "{id} · {name}") pairs: value-only ids skipped, byte order,
// repeated ids dropped.
std::vector<std::pair<std::string, std::string>> ticker_choices(const SecurityMap& securities);

// A history row's "Remove": the callback, when there is one, with copies of the row's keys and
// a fresh ticket, the row counted as being removed until its job says how it went; nothing
// while the same row's removal runs.
void remove_snapshot_click(const DatedPositionsState& state, std::string account_id, std::string security_id,
                           core::Date as_of);
// Whether that stored row's removal runs.
bool removal_running(const std::map<uint64_t, PendingRemoval>& removing, std::string_view account_id,
                     std::string_view security_id, core::Date as_of);
inline constexpr std::string_view kRemoveLabel = "Remove";
inline constexpr std::string_view kRemovingLabel = "Removing\u2026";

// "Saving…" while a save runs, else "Save positions".
std::string_view save_positions_label(bool saving);

// Said in the form while the save (or a removal) waits for another program's hold to go.
inline constexpr std::string_view kHeldLine =
    "Another program holds the database. Vek keeps trying and saves once it is free; what you typed "
    "stays here.";
// The same once a quit was asked meanwhile: the quit waits too, and a second one goes.
inline constexpr std::string_view kQuitWhileHeldLine =
    "Another program holds the database, so Vek didn't quit yet: it keeps trying and saves once it is "
    "free. Quit again to quit now; what you typed is kept and saved when Vek next starts.";
// The line under the form while a write of the shown account waits on a hold, else none.
std::optional<std::string> held_line(const DatedPositionsState& state);
// A removal's refusal as the form says it.
std::string removal_refused_text(core::Date as_of, std::string_view why);

// The editor's title: the account's shown name (its row's on the Accounts page); the id
// itself for an unknown account.
std::string editor_account_label(std::string_view account_id, const std::vector<core::Account>& accounts);

// Whether the as-of text, trimmed, reads as a date.
bool as_of_valid(std::string_view text);
// Whether the refusal names that field (of that row, for a position's field).
bool refused_at(const std::optional<RefusedField>& refused, SnapshotField field, uint64_t row_id = 0);
// In the current scope: an edit of any field, or of the rows, takes the refusal away, so a
// reason never stays under text it no longer describes.
void clear_refusal_on_edit(const DatedPositionsState& state);

// Why the amount fields are read-only and nothing saves while amounts are hidden: the
// figures a save would store are ones the person cannot see or type.
inline constexpr std::string_view kAmountsHiddenNotice =
    "Amounts are hidden, so quantity and cost can't be edited or saved. Show amounts to edit.";

// Refused while amounts are hidden. Checks the form and, when it passes, clears both messages, marks the save
// running under a fresh ticket with the typed texts kept, and hands the rows to `writer`.
// Nothing without an editing account.
void save_positions(const DatedPositionsState& state, const SnapshotWriter& writer);
// A quit asks nothing: positions typed since the form was filled are stored as "Save" would
// store them (the quit waits for the write). False when nothing was typed, a save already
// runs, or the save refused the form (its reason goes to the log, as the window is closing).
bool keep_positions_at_quit(const DatedPositionsState& state, const SnapshotWriter& writer);
// Asked before a quit the person asks for: stores what was typed as keep_positions_at_quit
// does; true when the save refused the form, which then shows at the refused field why and
// that the quit was held. True too while the shown rows' save runs (the one it started, or
// one already running): the quit goes on through `quit` once they are stored, and while
// another program's hold keeps them waiting the form says so (kQuitWhileHeldLine); a second
// quit goes at once. Said in the editor's own flow, not in a toast
// over it: the toast lay over the editor's title and first field.
inline constexpr std::string_view kQuitHeldLine =
    "Vek didn't quit: fix it and save, or close the editor to drop it, then quit.";
bool positions_hold_quit(const DatedPositionsState& state, const SnapshotWriter& writer);

// In the current scope: the jobs' words on the editor's tickets. The save's "stored" closes
// the editor (the rows it shows arrived before it); its refusal ends "Saving…" with the
// reason under the form and the typed texts kept, put back in the editor (opened again on
// the account) when it was closed meanwhile, or kept for the account's next opening while
// another account's form is open. A removal's word ends its "Removing…", a refusal saying
// why under the form.
void follow_write_notices(const DatedPositionsState& state);

LoadedForm latest_snapshot_form(std::string_view account_id,
                                const std::vector<data::repo::HoldingSnapshot>& snapshots);
// A decimal in plain form without trailing zeros: 10.000 gives "10", 1500.50 "1500.5".
std::string plain_decimal_text(const core::Decimal& value);

// The drawer's loader: each time the editing account changes it fills the form from the
// latest stored date (or one empty row and today's date), or from a refused save's texts for
// that account, with row signals in a fresh child scope of `owner`, disposing the previous
// one on a zero-delay turn. While the account stays, a change of its stored rows refills a
// form nobody typed in, and takes out of a typed one the untouched rows whose stored row went,
// so the form never offers to store again a position just removed.
struct FormLoader {
  reactive::Scope owner;
  std::shared_ptr<uint64_t> counter;
  std::shared_ptr<animation::Scheduler> scheduler;
  std::function<std::string()> today;
  // The scope of the current rows; rows added later are made in it too.
  std::shared_ptr<std::optional<reactive::Scope>> row_scope =
      std::make_shared<std::optional<reactive::Scope>>();
};
void install_form_loader(const DatedPositionsState& state, FormLoader loader);

// Follows the window's open request: an id other than the last handled one opens the
// editor when a snapshot-tracked account of that id is listed.
void follow_positions_request(Signal<std::optional<std::string>> request,
                              Signal<std::vector<core::Account>> accounts,
                              Signal<std::optional<std::string>> editing_account);

}  // namespace vek::app::accounts
