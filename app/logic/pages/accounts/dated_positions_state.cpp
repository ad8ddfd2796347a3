#include "app/logic/pages/accounts/dated_positions_state.h"

#include <algorithm>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/accounts/dated_positions.h"
#include "app/logic/window/display/account_names.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::accounts {

namespace {
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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

// Ends a running save: off, then closed unless a failure message is held.
void end_save(const Signal<bool>& saving, const Signal<std::optional<std::string>>& save_failure,
              const Signal<std::optional<std::string>>& editing_account) {
  saving.set(false);
  const bool failed = save_failure.is_alive() && save_failure.get_untracked().has_value();
  if (!failed && editing_account.is_alive() && editing_account.get_untracked())
    editing_account.set(std::nullopt);
}
}  // namespace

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
  s.save_failure = window.save_failure;
  s.history_ready = reactive::create_signal(false);
  return s;
}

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
    out.emplace(e.id, std::move(e));
  }
  return out;
}

void add_position_row(Signal<std::vector<PositionRow>> rows, uint64_t& counter, reactive::Scope scope) {
  if (!scope.is_alive() || !rows.is_alive()) return;
  const uint64_t id = ++counter;
  PositionRow row = scope.run([&] { return empty_row(id); });
  rows.update([&](std::vector<PositionRow>& list) { list.push_back(std::move(row)); });
}

void remove_position_row(Signal<std::vector<PositionRow>> rows, uint64_t id) {
  if (!rows.is_alive()) return;
  rows.update([id](std::vector<PositionRow>& list) {
    std::erase_if(list, [id](const PositionRow& r) { return r.id == id; });
  });
}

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
    if (data::repo::is_value_only_security(id)) continue;
    out.emplace_back(id, id + " \u00b7 " + entry.name);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(
      std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      out.end());
  return out;
}

void remove_snapshot_click(const RemoveSnapshot& remove, std::string account_id, std::string security_id,
                           core::Date as_of) {
  if (remove && *remove) (*remove)(account_id, security_id, as_of);
}

std::string_view save_positions_label(bool saving) { return saving ? "Saving\u2026" : "Save positions"; }

std::string editor_account_label(std::string_view account_id, const std::vector<core::Account>& accounts) {
  for (const core::Account& a : accounts) {
    if (a.id.str() != account_id) continue;
    if (a.display_name) return *a.display_name;
    return short_account_name(a.nickname ? *a.nickname : a.institution);
  }
  return std::string(account_id);
}

bool as_of_valid(std::string_view text) { return core::parse_date(core::unicode::trim(text)).ok(); }

bool refused_at(const std::optional<RefusedField>& refused, SnapshotField field, uint64_t row_id) {
  return refused && refused->field == field && refused->row_id == row_id;
}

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
    reactive::untrack([&] {
      if (state.error.is_alive() && state.error.get_untracked()) state.error.set(std::nullopt);
      if (state.refused.is_alive() && state.refused.get_untracked()) state.refused.set(std::nullopt);
    });
  });
}

void save_positions(const DatedPositionsState& state, const SnapshotWriter& writer,
                    const std::shared_ptr<animation::Scheduler>& scheduler) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  if (!account) return;
  if (!writer) {
    state.error.set(std::string("Snapshot storage is unavailable."));
    return;
  }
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
    RefusedField where{refusal.field, 0};
    const bool in_row = refusal.field == SnapshotField::Ticker || refusal.field == SnapshotField::Quantity ||
                        refusal.field == SnapshotField::CostBasis;
    if (in_row && refusal.row < row_ids.size()) where.row_id = row_ids[refusal.row];
    state.error.set(refusal.message);
    if (state.refused.is_alive()) state.refused.set(where);
    return;
  }
  // Cleared one at a time and only when set, the flag last: the refresh effect ends a
  // running save on any change of the failure message.
  if (state.error.get_untracked()) state.error.set(std::nullopt);
  if (state.refused.is_alive() && state.refused.get_untracked()) state.refused.set(std::nullopt);
  if (state.save_failure.get_untracked()) state.save_failure.set(std::nullopt);
  state.saving.set(true);
  writer(*account, rows.value().front().as_of, rows.value());
  if (scheduler) {
    scheduler->schedule_once(kSaveCheckDelay, [saving = state.saving, failure = state.save_failure,
                                               editing = state.editing_account] {
      finish_positions_save(saving, failure, editing);
    });
  }
}

namespace {

constexpr std::string_view kQuitLogTarget = "vek::views::accounts::dated_positions";

// Whether the form differs from what the loader filled it with for the account: a row's
// texts, the value-only switch or amount, or a stored date changed.
bool typed_since_load(const DatedPositionsState& state, const std::string& account) {
  const LoadedForm form =
      state.snapshots.with_untracked([&](const auto& list) { return latest_snapshot_form(account, list); });
  std::vector<std::array<std::string, 3>> typed;
  state.rows.with_untracked([&](const std::vector<PositionRow>& rows) {
    for (const PositionRow& r : rows) {
      std::array<std::string, 3> texts{r.ticker.get_untracked(), r.quantity.get_untracked(),
                                       r.cost_basis.get_untracked()};
      if (std::all_of(texts.begin(), texts.end(),
                      [](const std::string& t) { return core::unicode::trim(t).empty(); }))
        continue;
      typed.push_back(std::move(texts));
    }
  });
  if (typed != form.rows) return true;
  if (state.total_value_only.get_untracked() != form.total.has_value()) return true;
  if (form.total && state.total_value.get_untracked() != *form.total) return true;
  return form.as_of && core::unicode::trim(state.as_of.get_untracked()) != *form.as_of;
}

}  // namespace

bool keep_positions_at_quit(const DatedPositionsState& state, const SnapshotWriter& writer) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  if (!account || state.saving.get_untracked() || !typed_since_load(state, *account)) return false;
  save_positions(state, writer, nullptr);
  if (state.saving.get_untracked()) return true;
  vek::log::warn(kQuitLogTarget, "typed positions not stored at quit: " +
                                     state.error.get_untracked().value_or(std::string("refused")));
  return false;
}

bool positions_hold_quit(const DatedPositionsState& state, const SnapshotWriter& writer) {
  const std::optional<std::string> account = state.editing_account.get_untracked();
  if (!account || state.saving.get_untracked() || !typed_since_load(state, *account)) return false;
  save_positions(state, writer, nullptr);
  if (state.saving.get_untracked()) return false;
  const std::string reason =
      state.error.get_untracked().value_or(std::string("The positions can't be saved."));
  state.error.set(reason + " " + std::string(kQuitHeldLine));
  return true;
}

void finish_positions_save(Signal<bool> saving, Signal<std::optional<std::string>> save_failure,
                           Signal<std::optional<std::string>> editing_account) {
  if (!saving.is_alive() || !saving.get_untracked()) return;
  end_save(saving, save_failure, editing_account);
}

void close_after_snapshot_refresh(const DatedPositionsState& state) {
  reactive::create_effect([snapshots = state.snapshots, failure = state.save_failure, saving = state.saving,
                           editing = state.editing_account] {
    snapshots.track();
    failure.track();
    if (!saving.is_alive() || !saving.get_untracked()) return;
    reactive::untrack([&] { end_save(saving, failure, editing); });
  });
}

std::string plain_decimal_text(const core::Decimal& value) {
  const core::Decimal n = value.normalize();
  if (n.is_zero()) return "0";
  return n.to_string();
}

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
    if (!form.currency) form.currency = row.currency;
    if (row.security_id.str() == value_id) {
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

void install_form_loader(const DatedPositionsState& state, FormLoader loader) {
  auto pending = loader.row_scope;
  auto last = std::make_shared<std::optional<std::optional<std::string>>>();
  reactive::create_effect([state, loader, pending, last] {
    const std::optional<std::string> account = state.editing_account.get();
    if (*last && **last == account) return;
    *last = account;
    reactive::untrack([&] {
      // The old row signals live until this update is over.
      if (*pending) {
        reactive::Scope old = **pending;
        if (loader.scheduler)
          loader.scheduler->schedule_once(std::chrono::milliseconds(0), [old] { old.dispose(); });
        else
          old.dispose();
      }
      const reactive::Scope rows_scope = loader.owner.child();
      LoadedForm form;
      if (account)
        form = state.snapshots.with([&](const auto& list) { return latest_snapshot_form(*account, list); });
      std::vector<PositionRow> rows;
      rows_scope.run([&] {
        for (const auto& [ticker, quantity, cost] : form.rows) {
          rows.push_back(PositionRow{++*loader.counter, reactive::create_signal(ticker),
                                     reactive::create_signal(quantity), reactive::create_signal(cost)});
        }
        if (!form.total && rows.empty()) rows.push_back(empty_row(++*loader.counter));
      });
      state.as_of.set(form.as_of ? *form.as_of : (loader.today ? loader.today() : std::string()));
      state.total_value_only.set(form.total.has_value());
      state.total_value.set(form.total.value_or(std::string()));
      if (state.loaded_currency.is_alive()) state.loaded_currency.set(form.currency);
      *pending = rows_scope;
      state.rows.set(std::move(rows));
      state.saving.set(false);
      state.error.set(std::nullopt);
      if (state.refused.is_alive()) state.refused.set(std::nullopt);
    });
  });
}

void follow_positions_request(Signal<std::optional<std::string>> request,
                              Signal<std::vector<core::Account>> accounts,
                              Signal<std::optional<std::string>> editing_account) {
  auto handled = reactive::create_signal(std::optional<std::string>());
  reactive::create_effect([request, accounts, editing_account, handled] {
    const std::optional<std::string> wanted = request.get();
    const std::optional<std::string> last = handled.get();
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
