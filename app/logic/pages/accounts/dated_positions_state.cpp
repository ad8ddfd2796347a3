/*
 * Holds the reactive side of an account's dated positions form: it fills the form from the newest
 * stored rows, checks and sends what was typed, and settles each write once its outcome is
 * reported. A save copies the signals into plain texts, has snapshot_rows check them, then records
 * a pending save under a ticket before calling the writer. The effect over write notices matches
 * tickets to that pending save or to running removals, and closes, reopens or marks the editor.
 * The loader effects refill the form when the edited account changes and reconcile it when stored
 * rows change. The loaded form serves as the baseline that decides whether anything was typed,
 * both at quit and when stored rows move.
 */
#include "app/logic/pages/accounts/dated_positions_state.h"

#include <algorithm>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/accounts/dated_positions.h"
#include "app/logic/window/accounts/account_list.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::accounts {

namespace {
// Touches the ASCII letters a to z alone, so bytes of multi-byte UTF-8 characters pass through
// unchanged.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length test comes first because the loop indexes b with a's length.
bool same_id_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

PositionRow empty_row(uint64_t id) {
  return PositionRow{id, reactive::create_signal(std::string()), reactive::create_signal(std::string()),
                     reactive::create_signal(std::string())};
}

}  // namespace

// The window's signals are shared handles, so setting editing_account here opens or closes the
// editor for the whole window; the others are created for this form. The today callback, decimal
// mark, remove_snapshot and quit are not assigned here and keep their defaults until the caller
// sets them.
DatedPositionsState make_dated_positions_state(const WindowSignals& window, std::string today) {
  DatedPositionsState s;
  s.editing_account = window.editing_account;
  s.accounts = window.accounts;
  s.snapshots = window.snapshots;
  s.securities = window.securities;
  s.currency = window.currency;
  s.loaded_currency = reactive::create_signal(std::optional<core::Currency>());
  s.as_of = reactive::create_signal(std::move(today));
  s.total_value_only = reactive::create_signal(false);
  s.total_value = reactive::create_signal(std::string());
  s.rows = reactive::create_signal(std::vector<PositionRow>());
  s.saving = reactive::create_signal(false);
  s.error = reactive::create_signal(std::optional<std::string>());
  s.refused = reactive::create_signal(std::optional<RefusedField>());
  s.save_failure = reactive::create_signal(std::optional<std::string>());
  s.pending_save = reactive::create_signal(std::optional<PendingSave>());
  s.removing = reactive::create_signal(std::map<uint64_t, PendingRemoval>());
  s.loaded = reactive::create_signal(LoadedForm{});
  s.restore = reactive::create_signal(std::optional<RefusedSave>());
  s.notices = window.notices;
  s.history_ready = reactive::create_signal(false);
  return s;
}

// The currency of the loaded rows wins over the base currency, so stored yen costs are not read as
// dollars because the base is USD. Both reads are tracked, which is why save_positions wraps its
// call in untrack.
core::Currency editor_currency(const Signal<std::optional<core::Currency>>& loaded,
                               const Signal<core::Currency>& base) {
  if (loaded.is_alive())
    if (const std::optional<core::Currency> c = loaded.get()) return *c;
  return base.get();
}

std::string security_label(std::string_view security_id, const SecurityMap& securities) {
  if (auto it = securities.find(std::string(security_id)); it != securities.end()) return it->second.label;
  return std::string(security_id);
}

// The label is the id itself. A security without a known price stays in the map with latest_price
// empty, and of two securities with the same id the first one is kept, since emplace does not
// overwrite.
SecurityMap security_map(const std::vector<core::Security>& securities,
                         const std::map<std::string, core::Decimal>& latest_prices) {
  SecurityMap out;
  for (const core::Security& sec : securities) {
    SecurityEntry e;
    e.id = sec.id.str();
    e.name = sec.name;
    e.label = e.id;
    e.currency = sec.currency;
    if (auto it = latest_prices.find(e.id); it != latest_prices.end()) e.latest_price = it->second;
    // The pair initialises its key before its value, so the id is copied out before e is moved
    // from.
    out.emplace(e.id, std::move(e));
  }
  return out;
}

// The row's signals are made inside the given scope and so live as long as it does, not as long as
// the event that asked for the row. A dead scope or list makes the call do nothing, and the
// counter is not advanced.
void add_position_row(Signal<std::vector<PositionRow>> rows, uint64_t& counter, reactive::Scope scope) {
  if (!scope.is_alive() || !rows.is_alive()) return;
  const uint64_t id = ++counter;
  PositionRow row = scope.run([&] { return empty_row(id); });
  rows.update([&](std::vector<PositionRow>& list) { list.push_back(std::move(row)); });
}

// Takes the row out of the list without disposing its signals; those stay with the scope they were
// made in.
void remove_position_row(Signal<std::vector<PositionRow>> rows, uint64_t id) {
  if (!rows.is_alive()) return;
  rows.update([id](std::vector<PositionRow>& list) {
    std::erase_if(list, [id](const PositionRow& r) { return r.id == id; });
  });
}

// Quantity times the latest price, shown in the security's own currency rather than the form's: 3
// at a price of 10.50 gives 31.50. An empty or unknown ticker, an unreadable quantity, a missing
// price or a product out of range all give the no-figure text. The result goes through
// mask_amount, so hidden amounts stay hidden here too.
std::string position_value_text(std::string_view ticker, std::string_view quantity,
                                const SecurityMap& securities, DecimalMark mark) {
  const std::string_view typed = core::unicode::trim(ticker);
  if (typed.empty()) return std::string(core::num_fmt::kNoFigure);
  const auto qty = parse_decimal_input(quantity, mark);
  const SecurityEntry* found = nullptr;
  for (const auto& [id, entry] : securities) {
    if (same_id_folded(id, typed)) {
      found = &entry;
      break;
    }
  }
  if (!found || !qty || !found->latest_price) return std::string(core::num_fmt::kNoFigure);
  const auto product = qty->checked_mul(*found->latest_price);
  if (!product) return std::string(core::num_fmt::kNoFigure);
  return visibility::mask_amount(core::money_fmt::format_money(*product, found->currency));
}

std::vector<std::pair<std::string, std::string>> ticker_choices(const SecurityMap& securities) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [id, entry] : securities) {
    // Value-only ids stand for an account's total, not for something a user would pick as a
    // ticker.
    if (data::repo::is_value_only_security(id)) continue;
    out.emplace_back(id, id + " \u00b7 " + entry.name);
  }
  // std::unique drops equal neighbours, so the sort by id has to come before it; being stable, it
  // lets the first entry of an id survive.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(
      std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      out.end());
  return out;
}

// Compares what is being removed, not the ticket, because a second click on the same row would
// carry a new ticket.
bool removal_running(const std::map<uint64_t, PendingRemoval>& removing, std::string_view account_id,
                     std::string_view security_id, core::Date as_of) {
  return std::any_of(removing.begin(), removing.end(), [&](const auto& entry) {
    const PendingRemoval& r = entry.second;
    return r.account_id == account_id && r.security_id == security_id && r.as_of == as_of;
  });
}

void remove_snapshot_click(const DatedPositionsState& state, std::string account_id, std::string security_id,
                           core::Date as_of) {
  const RemoveSnapshot& remove = state.remove_snapshot;
  if (!remove || !*remove) return;
  if (state.removing.is_alive() &&
      removal_running(state.removing.get_untracked(), account_id, security_id, as_of))
    return;
  // The ticket is the link between this click and its later notice. The entry goes into `removing`
  // before the callback runs, so follow_write_notices can find it however soon the answer comes,
  // and a repeated click is turned away meanwhile.
  const uint64_t ticket = state::next_write_ticket();
  if (state.save_failure.is_alive() && state.save_failure.get_untracked())
    state.save_failure.set(std::nullopt);
  if (state.removing.is_alive())
    state.removing.update([&](auto& map) { map[ticket] = PendingRemoval{account_id, security_id, as_of}; });
  (*remove)(account_id, security_id, as_of, ticket);
}

// Reads are tracked, so a caller inside an effect follows both signals. A held save of a different
// account yields nothing: the line belongs to the form on screen.
std::optional<std::string> held_line(const DatedPositionsState& state) {
  const std::optional<std::string> account = state.editing_account.get();
  if (!account) return std::nullopt;
  if (const std::optional<PendingSave> save = state.pending_save.get();
      save && save->held && save->typed.account_id == *account)
    return std::string(save->quit_asked ? kQuitWhileHeldLine : kHeldLine);
  return std::nullopt;
}

std::string removal_refused_text(core::Date as_of, std::string_view why) {
  return "The position dated " + core::calendar_date_text(as_of) + " was not removed. " + std::string(why);
}

std::string_view save_positions_label(bool saving) { return saving ? "Saving\u2026" : "Save positions"; }

// An account missing from the list is shown by its id, so the label does not go blank.
std::string editor_account_label(std::string_view account_id, const std::vector<core::Account>& accounts) {
  const std::map<std::string, std::string> names = shown_account_names(accounts);
  const auto it = names.find(std::string(account_id));
  return it == names.end() ? std::string(account_id) : it->second;
}

// Tests whether the trimmed text parses as a date, nothing more; the bounds on years and on today
// are applied by snapshot_rows at save time.
bool as_of_valid(std::string_view text) { return core::parse_date(core::unicode::trim(text)).ok(); }

// Row ids are compared rather than positions, so the mark stays on its row when another row is
// removed. For a field outside the rows the caller passes 0, the id save_positions records in that
// case.
bool refused_at(const std::optional<RefusedField>& refused, SnapshotField field, uint64_t row_id) {
  return refused && refused->field == field && refused->row_id == row_id;
}

// Tracking the row list as well as each text makes the effect run again when a row is added, and
// that run subscribes to the new row's signals. save_failure is not touched, so an edit leaves the
// message of a failed write standing.
void clear_refusal_on_edit(const DatedPositionsState& state) {
  reactive::create_effect([state] {
    state.as_of.track();
    state.total_value_only.track();
    state.total_value.track();
    state.rows.with([](const std::vector<PositionRow>& rows) {
      for (const PositionRow& r : rows) {
        r.ticker.track();
        r.quantity.track();
        r.cost_basis.track();
      }
    });
    // Without untrack the effect would depend on error and refused themselves, and a refusal just
    // set by save_positions would wake it and be wiped at once.
    reactive::untrack([&] {
      if (state.error.is_alive() && state.error.get_untracked()) state.error.set(std::nullopt);
      if (state.refused.is_alive() && state.refused.get_untracked()) state.refused.set(std::nullopt);
    });
  });
}

// Does nothing without an edited account. A failed check leaves its message in `error` and returns
// before anything is pending; reaching the writer is signalled by `saving` turning true, which the
// quit functions read as the outcome because this returns nothing.
void save_positions(const DatedPositionsState& state, const SnapshotWriter& writer) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  if (!account) return;
  if (!writer) {
    state.error.set(std::string("Snapshot storage is unavailable."));
    return;
  }
  // While amounts are masked the save stops with a notice, before any of the form's texts are
  // read.
  if (reactive::untrack([] { return visibility::amounts_hidden(); })) {
    state.error.set(std::string(kAmountsHiddenNotice));
    return;
  }
  SnapshotInput input;
  input.account_id = *account;
  input.date_text = state.as_of.get_untracked();
  input.total_value_only = state.total_value_only.get_untracked();
  input.account_value_text = state.total_value.get_untracked();
  input.currency = reactive::untrack([&] { return editor_currency(state.loaded_currency, state.currency); });
  input.decimal_mark = state.decimal_mark;
  if (state.today) input.today = state.today();
  // Runs parallel to input.rows, blank rows included, so that a refusal's index can be turned into
  // a row id. With rows of ids 4 and 7, a refusal at row 1 marks row 7.
  std::vector<uint64_t> row_ids;
  state.rows.with_untracked([&](const std::vector<PositionRow>& rows) {
    for (const PositionRow& r : rows) {
      input.rows.push_back(
          {r.ticker.get_untracked(), r.quantity.get_untracked(), r.cost_basis.get_untracked()});
      row_ids.push_back(r.id);
    }
  });
  const std::vector<std::string> known = state.securities.with_untracked([](const SecurityMap& m) {
    std::vector<std::string> ids;
    ids.reserve(m.size());
    for (const auto& [id, _] : m) ids.push_back(id);
    return ids;
  });
  auto rows = snapshot_rows(input, known);
  if (!rows) {
    const SnapshotRefusal& refusal = rows.error();
    // Row id 0 stands for a refusal outside the rows; add_position_row and fill_form increment
    // their counter before using it, so a counter starting at 0 gives the first row id 1.
    RefusedField where{refusal.field, 0};
    const bool in_row = refusal.field == SnapshotField::Ticker || refusal.field == SnapshotField::Quantity ||
                        refusal.field == SnapshotField::CostBasis;
    if (in_row && refusal.row < row_ids.size()) where.row_id = row_ids[refusal.row];
    state.error.set(refusal.message);
    if (state.refused.is_alive()) state.refused.set(where);
    return;
  }
  if (state.error.get_untracked()) state.error.set(std::nullopt);
  if (state.refused.is_alive() && state.refused.get_untracked()) state.refused.set(std::nullopt);
  if (state.save_failure.get_untracked()) state.save_failure.set(std::nullopt);
  // Keeps the texts exactly as typed, not the parsed rows, so that a refused save or a reopened
  // editor can show the user their own input again. The currency is the loaded one, left empty if
  // none was loaded, not the base currency used for the check.
  PendingSave pending;
  pending.ticket = state::next_write_ticket();
  pending.typed.account_id = *account;
  pending.typed.as_of = input.date_text;
  pending.typed.total_value_only = input.total_value_only;
  pending.typed.total_value = input.account_value_text;
  pending.typed.currency = state.loaded_currency.is_alive() ? state.loaded_currency.get_untracked()
                                                            : std::optional<core::Currency>();
  for (const PositionInput& r : input.rows)
    pending.typed.rows.push_back({r.ticker, r.quantity, r.cost_basis});
  const uint64_t ticket = pending.ticket;
  // The pending save and the saving flag are set before the writer is called, so that a notice for
  // this ticket finds its save and the saving flag is not raised after the answer has cleared it.
  if (state.pending_save.is_alive()) state.pending_save.set(std::move(pending));
  state.saving.set(true);
  // All rows carry the one typed date, so the first row's date speaks for the snapshot. front()
  // needs a successful snapshot_rows result to hold at least one row.
  writer(*account, rows.value().front().as_of, rows.value(), ticket);
}

namespace {

constexpr std::string_view kQuitLogTarget = "vek::views::accounts::dated_positions";

// The form's rows that hold any text, in order.
std::vector<std::array<std::string, 3>> typed_rows(const DatedPositionsState& state) {
  std::vector<std::array<std::string, 3>> typed;
  state.rows.with_untracked([&](const std::vector<PositionRow>& rows) {
    for (const PositionRow& r : rows) {
      std::array<std::string, 3> texts{r.ticker.get_untracked(), r.quantity.get_untracked(),
                                       r.cost_basis.get_untracked()};
      // A row counts as blank when all three texts are empty after trimming, but a row that is
      // kept keeps its texts untrimmed. A ticker alone, with no quantity or cost, is enough to
      // count.
      if (std::all_of(texts.begin(), texts.end(),
                      [](const std::string& t) { return core::unicode::trim(t).empty(); }))
        continue;
      typed.push_back(std::move(texts));
    }
  });
  return typed;
}

// Whether the form differs from what the loader filled it with: a row's texts, the
// value-only switch or amount, or a stored date changed. Measured against the fill, not
// the rows stored now: a row removed since is no typing to store again.
bool typed_since_load(const DatedPositionsState& state) {
  const LoadedForm form = state.loaded.is_alive() ? state.loaded.get_untracked() : LoadedForm{};
  // The comparison is by text, so rewriting 1 as 1.0 counts as typing. The blank row fill_form
  // adds to an empty form does not, because typed_rows skips it.
  if (typed_rows(state) != form.rows) return true;
  if (state.total_value_only.get_untracked() != form.total.has_value()) return true;
  if (form.total && state.total_value.get_untracked() != *form.total) return true;
  // The date matters when it came from a stored snapshot; on a form with nothing stored, changing
  // the prefilled date alone is not typing.
  return form.as_of && core::unicode::trim(state.as_of.get_untracked()) != *form.as_of;
}

}  // namespace

// True means a save was started here, not that it was stored. A save already running, an unchanged
// form or a refused one gives false; the refused case is logged with the message the form would
// show.
bool keep_positions_at_quit(const DatedPositionsState& state, const SnapshotWriter& writer) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  if (!account || state.saving.get_untracked() || !typed_since_load(state)) return false;
  save_positions(state, writer);
  if (state.saving.get_untracked()) return true;
  vek::log::warn(kQuitLogTarget, "typed positions not stored at quit: " +
                                     state.error.get_untracked().value_or(std::string("refused")));
  return false;
}

// True tells the caller to stay open. A first quit during a save sets quit_asked and waits, and
// follow_write_notices calls quit after the rows are stored; a second quit finds the flag set and
// gets false.
bool positions_hold_quit(const DatedPositionsState& state, const SnapshotWriter& writer) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  // A save of the shown rows runs: the quit waits for its word and goes once they are stored;
  // while another program's hold keeps them waiting the form says so, and a second quit goes
  // (from the hold's start they are kept in the data folder for the next start).
  const auto wait_for_save = [&] {
    std::optional<PendingSave> save = state.pending_save.get_untracked();
    if (!account || !save || save->typed.account_id != *account) return false;
    if (save->quit_asked) return false;
    save->quit_asked = true;
    state.pending_save.set(std::move(save));
    return true;
  };
  if (state.saving.get_untracked()) return wait_for_save();
  if (!account || !typed_since_load(state)) return false;
  save_positions(state, writer);
  if (state.saving.get_untracked()) return wait_for_save();
  const std::string reason =
      state.error.get_untracked().value_or(std::string("The positions can't be saved."));
  // The typing could not be saved, so the quit is held and the form explains it. save_positions
  // sets `error` anew on each refusal, so the quit line is not appended twice over repeated tries.
  state.error.set(reason + " " + std::string(kQuitHeldLine));
  return true;
}

// Notices are matched by ticket, and a settled ticket is removed from pending_save or `removing`.
// If the list still contains a notice handled earlier, going over it again therefore matches
// nothing.
void follow_write_notices(const DatedPositionsState& state) {
  using Stage = state::WriteNotice::Stage;
  reactive::create_effect([state] {
    const std::vector<state::WriteNotice> notices = state.notices.get();
    reactive::untrack([&] {
      for (const state::WriteNotice& n : notices) {
        // Read afresh for each notice, since an earlier one in the same list may have settled the
        // save or marked it held.
        std::optional<PendingSave> save = state.pending_save.get_untracked();
        if (save && save->ticket == n.ticket) {
          if (n.stage == Stage::Held) {
            save->held = true;
            state.pending_save.set(std::move(save));
            continue;
          }
          // Cleared before the editor can be reopened below: the loader checks pending_save when
          // the account changes and would otherwise show the refused save as still running.
          state.pending_save.set(std::nullopt);
          const std::optional<std::string> shown = state.editing_account.get_untracked();
          const bool on_screen = shown && *shown == save->typed.account_id;
          // `saving` describes the form on screen. If another account has been opened meanwhile,
          // its flag is left alone.
          if (on_screen) state.saving.set(false);
          if (n.stage == Stage::Stored) {
            if (on_screen) state.editing_account.set(std::nullopt);
            // Carries out the quit that positions_hold_quit put off, even if the editor has been
            // closed or moved to another account since.
            if (save->quit_asked && state.quit && *state.quit) (*state.quit)();
            continue;
          }
          if (on_screen) {
            state.save_failure.set(n.text);
            continue;
          }
          // Closed while it ran: the editor comes back with what was typed, so nothing is lost
          // with the refusal. Open on another account, it stays there (its own typing counts as
          // much) and the refused texts wait for this account's next opening.
          state.restore.set(RefusedSave{save->typed, n.text});
          // `restore` is set first because changing the account wakes the loader, which takes the
          // texts from there.
          if (!shown) state.editing_account.set(save->typed.account_id);
          continue;
        }
        const auto removing = state.removing.get_untracked();
        const auto it = removing.find(n.ticket);
        // A held removal keeps its entry, so the row still counts as being removed until the
        // notice that it was stored or refused.
        if (it == removing.end() || n.stage == Stage::Held) continue;
        const PendingRemoval removal = it->second;
        state.removing.update([&](auto& map) { map.erase(n.ticket); });
        if (n.stage == Stage::Refused) state.save_failure.set(removal_refused_text(removal.as_of, n.text));
      }
    });
  });
}

// Gives the form one spelling per value, and zero is written as 0 whatever its scale. The result
// is also the baseline typed_since_load compares against.
std::string plain_decimal_text(const core::Decimal& value) {
  const core::Decimal n = value.normalize();
  if (n.is_zero()) return "0";
  return n.to_string();
}

// Works in two passes: the first finds the account's newest date, the second collects the rows of
// that date. With rows dated 2024-01-31 and 2024-02-29, only the February ones are loaded. An
// account with no rows gives an empty form with no date, total or currency.
LoadedForm latest_snapshot_form(std::string_view account_id,
                                const std::vector<data::repo::HoldingSnapshot>& snapshots) {
  LoadedForm form;
  std::optional<core::Date> latest;
  for (const auto& row : snapshots)
    if (row.account_id.str() == account_id && (!latest || row.as_of > *latest)) latest = row.as_of;
  if (!latest) return form;
  const std::string value_id = std::string(account_id) + std::string(data::repo::kValueSuffix);
  for (const auto& row : snapshots) {
    if (row.account_id.str() != account_id || row.as_of != *latest) continue;
    // The first row of that date sets the currency for the whole form, which has a single one.
    if (!form.currency) form.currency = row.currency;
    if (row.security_id.str() == value_id) {
      // A total row without a value of its own falls back to its cost. Having a total is what
      // later switches the form to total-value mode.
      form.total = plain_decimal_text(row.value ? *row.value : row.cost_basis);
      continue;
    }
    // The stored id goes into the Ticker field: the save matches ids, not labels.
    form.rows.push_back(
        {row.security_id.str(), plain_decimal_text(row.quantity), plain_decimal_text(row.cost_basis)});
  }
  if (form.total || !form.rows.empty()) form.as_of = core::format_date(*latest);
  return form;
}

namespace {

// Replaces the form's texts, the rows' signals made in a fresh child scope of the loader's
// owner (the old ones live until this update is over).
void fill_form(const DatedPositionsState& state, const FormLoader& loader, const TypedForm& texts) {
  // row_scope is shared between fills and holds the scope of the rows now shown. Disposing it is
  // put off to a zero-delay task, because views may still read the old rows' signals during this
  // update; without a scheduler it happens immediately.
  auto& pending = *loader.row_scope;
  if (pending) {
    reactive::Scope old = *pending;
    if (loader.scheduler)
      loader.scheduler->schedule_once(std::chrono::milliseconds(0), [old] { old.dispose(); });
    else
      old.dispose();
  }
  const reactive::Scope rows_scope = loader.owner.child();
  std::vector<PositionRow> rows;
  rows_scope.run([&] {
    for (const auto& [ticker, quantity, cost] : texts.rows) {
      rows.push_back(PositionRow{++*loader.counter, reactive::create_signal(ticker),
                                 reactive::create_signal(quantity), reactive::create_signal(cost)});
    }
    // Position mode with nothing stored still gets one empty row to type in. Ids continue from the
    // shared counter, so a new row does not take the id of one from an earlier fill.
    if (!texts.total_value_only && rows.empty()) rows.push_back(empty_row(++*loader.counter));
  });
  state.as_of.set(texts.as_of);
  state.total_value_only.set(texts.total_value_only);
  state.total_value.set(texts.total_value);
  if (state.loaded_currency.is_alive()) state.loaded_currency.set(texts.currency);
  pending = rows_scope;
  // The rows go in last, so whatever reacts to the new list finds the date, mode, total and
  // currency already in place.
  state.rows.set(std::move(rows));
}

TypedForm stored_texts(const LoadedForm& form, const FormLoader& loader) {
  TypedForm t;
  // With no stored snapshot the date is today's, or empty when no today callback was given.
  t.as_of = form.as_of ? *form.as_of : (loader.today ? loader.today() : std::string());
  t.total_value_only = form.total.has_value();
  t.total_value = form.total.value_or(std::string());
  t.rows = form.rows;
  t.currency = form.currency;
  return t;
}

// The stored ids of the account's rows dated `as_of`.
std::vector<std::string> stored_ids_on(std::string_view account_id, std::string_view as_of,
                                       const std::vector<data::repo::HoldingSnapshot>& snapshots) {
  // Dates are compared as format_date text because that is how the loaded form keeps its date.
  std::vector<std::string> ids;
  for (const auto& row : snapshots)
    if (row.account_id.str() == account_id && core::format_date(row.as_of) == as_of)
      ids.push_back(row.security_id.str());
  return ids;
}

// The stored rows of the shown account changed while no save of it runs (a removal went
// through, another program or the agent wrote): a form nobody typed in shows them; a typed
// one keeps its typing but loses the rows filled from stored ones that are gone.
void follow_stored_rows(const DatedPositionsState& state, const FormLoader& loader,
                        const std::string& account,
                        const std::vector<data::repo::HoldingSnapshot>& snapshots) {
  const LoadedForm fresh = latest_snapshot_form(account, snapshots);
  const LoadedForm old = state.loaded.get_untracked();
  if (fresh == old) return;
  // Has to be asked while `loaded` still holds the old baseline; with the fresh one in place, an
  // untouched form would look typed in.
  if (!typed_since_load(state)) {
    fill_form(state, loader, stored_texts(fresh, loader));
    state.loaded.set(fresh);
    return;
  }
  // Once the user has moved the form to another date, its rows are no longer a picture of the
  // stored ones, so none are dropped.
  if (!old.as_of || core::unicode::trim(state.as_of.get_untracked()) != *old.as_of) return;
  // Looks at the form's own date, not the newest one: a later snapshot appearing elsewhere does
  // not mean these rows were removed.
  const std::vector<std::string> still = stored_ids_on(account, *old.as_of, snapshots);
  std::vector<std::array<std::string, 3>> gone;
  for (const auto& texts : old.rows)
    if (std::find(still.begin(), still.end(), texts[0]) == still.end()) gone.push_back(texts);
  if (gone.empty()) return;
  std::vector<uint64_t> dropped;
  state.rows.with_untracked([&](const std::vector<PositionRow>& rows) {
    for (const PositionRow& r : rows) {
      const std::array<std::string, 3> texts{r.ticker.get_untracked(), r.quantity.get_untracked(),
                                             r.cost_basis.get_untracked()};
      // A row goes when all three texts still equal the fill. If the user changed its quantity
      // from 5 to 6, it stays even though its stored row is gone.
      if (std::find(gone.begin(), gone.end(), texts) != gone.end()) dropped.push_back(r.id);
    }
  });
  for (const uint64_t id : dropped) remove_position_row(state.rows, id);
  // The dropped rows leave the baseline too, or their absence would count as typing. Filled with A
  // and B, with A edited and B removed elsewhere, the baseline becomes the original A, and only
  // the edit to A differs.
  LoadedForm kept = old;
  std::erase_if(kept.rows,
                [&](const auto& texts) { return std::find(gone.begin(), gone.end(), texts) != gone.end(); });
  state.loaded.set(std::move(kept));
}

}  // namespace

void install_form_loader(const DatedPositionsState& state, FormLoader loader) {
  // The outer optional is empty until the first run, which tells "never ran" from "ran with no
  // account", so the first run fills the form even when no account is open.
  auto last = std::make_shared<std::optional<std::optional<std::string>>>();
  reactive::create_effect([state, loader, last] {
    const std::optional<std::string> account = state.editing_account.get();
    if (*last && **last == account) return;
    *last = account;
    // Snapshots are read untracked here, so a stored change does not refill the form and overwrite
    // typing; the second effect handles those changes.
    reactive::untrack([&] {
      LoadedForm form;
      if (account)
        form = state.snapshots.with([&](const auto& list) { return latest_snapshot_form(*account, list); });
      state.loaded.set(form);
      const std::optional<PendingSave> running = state.pending_save.get_untracked();
      // Reopening an account whose save is still running shows the texts being saved, with
      // `saving` on, rather than the older stored rows. This takes precedence over a refused save
      // waiting to be restored.
      const bool saving = account && running && running->typed.account_id == *account;
      const std::optional<RefusedSave> restore = state.restore.get_untracked();
      const bool restoring = account && restore && restore->typed.account_id == *account;
      // Used up by this opening, so the next one starts from the stored rows again.
      if (restoring) state.restore.set(std::nullopt);
      if (saving) {
        fill_form(state, loader, running->typed);
      } else if (restoring) {
        // A refused save's texts, with why they were not stored.
        fill_form(state, loader, restore->typed);
        state.save_failure.set(restore->why);
      } else {
        fill_form(state, loader, stored_texts(form, loader));
        if (state.save_failure.get_untracked()) state.save_failure.set(std::nullopt);
      }
      state.saving.set(saving);
      state.error.set(std::nullopt);
      if (state.refused.is_alive()) state.refused.set(std::nullopt);
    });
  });
  // Follows stored rows alone. While the form is being saved it stays as typed, since the change
  // may be that very save arriving.
  reactive::create_effect([state, loader] {
    state.snapshots.track();
    reactive::untrack([&] {
      const std::optional<std::string> account = state.editing_account.get_untracked();
      if (!account || state.saving.get_untracked()) return;
      state.snapshots.with_untracked(
          [&](const auto& list) { follow_stored_rows(state, loader, *account, list); });
    });
  });
}

// Opens the editor for a requested account once that account is listed with snapshot tracking. A
// request that comes before the accounts are loaded waits: the list is read tracked, so its next
// change runs the effect again.
void follow_positions_request(Signal<std::optional<std::string>> request,
                              Signal<std::vector<core::Account>> accounts,
                              Signal<std::optional<std::string>> editing_account) {
  auto handled = reactive::create_signal(std::optional<std::string>());
  reactive::create_effect([request, accounts, editing_account, handled] {
    const std::optional<std::string> wanted = request.get();
    const std::optional<std::string> last = handled.get();
    // The last handled id is remembered, so a later change of the account list does not reopen an
    // editor the user has closed.
    if (!wanted || wanted == last) return;
    const bool listed = accounts.with([&](const std::vector<core::Account>& list) {
      return std::any_of(list.begin(), list.end(), [&](const core::Account& a) {
        return a.id.str() == *wanted && a.tracking == core::Tracking::Snapshot;
      });
    });
    if (!listed) return;
    reactive::untrack([&] {
      handled.set(*wanted);
      editing_account.set(*wanted);
    });
  });
}

}  // namespace vek::app::accounts
