/*
 * Turns a picked select value or account into an entry of the import decisions, keyed by symbol or
 * by statement account. A later entry for the same key replaces the earlier one. Signals are
 * checked for being alive first, so a choice whose decisions are gone records nothing.
 */
#include "app/logic/pages/import_review/choices.h"

namespace vek::app::import_review {

std::optional<core::import::SecurityChoice> security_decision(const RowContext& row, std::string_view value) {
  // No decision differs from a skip: the caller opens the picker on nullopt, while a skip is
  // stored as an override.
  if (value == kMapToExisting) return std::nullopt;
  if (value == kSkipRows) return core::import::SecurityChoice::skip();
  core::SecurityType kind = core::SecurityType::Stock;  // "create_stock" and anything unknown
  if (value == "create_etf") kind = core::SecurityType::Etf;
  if (value == "create_mutual_fund") kind = core::SecurityType::MutualFund;
  if (value == "create_bond") kind = core::SecurityType::Bond;
  return core::import::SecurityChoice::create({row.planned_name, kind, row.planned_currency});
}

void choose_security(reactive::Signal<std::string> value, const RowContext& row, const std::string& chosen) {
  if (value.is_alive()) value.set(chosen);
  const std::optional<core::import::SecurityChoice> decision = security_decision(row, chosen);
  if (!decision) {
    if (row.open_picker.is_alive()) row.open_picker.set(row.symbol_key);
    return;
  }
  if (!row.decisions.is_alive()) return;
  row.decisions.update([&](core::import::ImportDecisions& d) {
    d.security_overrides.insert_or_assign(row.symbol_key, *decision);
  });
}

components::EventFlow assign_account(const AccountPicker& picker) {
  if (picker.decisions.is_alive()) {
    picker.decisions.update([&](core::import::ImportDecisions& d) {
      d.account_overrides.insert_or_assign(picker.account_key,
                                           core::import::AccountChoice::existing(picker.chosen));
    });
  }
  // Runs even when nothing could be recorded, so the picker still closes; calling an empty
  // std::function would throw.
  if (picker.close) picker.close();
  return components::EventFlow::Stop;
}

}  // namespace vek::app::import_review
