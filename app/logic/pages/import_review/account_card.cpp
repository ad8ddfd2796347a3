/*
 * Holds the state and texts behind one account's card in the import review. The shared record is
 * account_overrides in the decisions, keyed by the account's key. Picking an existing account
 * writes an override at once; picking a new one only raises is_new, and the effect of
 * sync_new_account_draft writes the override from the form's fields. follow_account_decision works
 * the other way, from the override to the fields, and compares before it sets so that the two
 * effects settle. The functions that describe the account from the plan return an empty result
 * when there is no plan.
 */
#include "app/logic/pages/import_review/account_card.h"

#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/accounts/account_form.h"
#include "core/money.h"
#include "core/records.h"
#include "core/spoken_list.h"
#include "core/unicode.h"

namespace vek::app::import_review {

namespace {
using core::import::AccountChoice;
using core::import::ImportPlan;
using core::import::KnownAccount;
using core::import::PlannedAccount;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The result points into the plan's own list, so it is good only while that plan lives unchanged;
// null means the id is not a known account.
const KnownAccount* known_account(const ImportPlan& plan, const core::AccountId& id) {
  for (const KnownAccount& k : plan.known_accounts)
    if (k.id == id) return &k;
  return nullptr;
}

// All custom types share the one key "custom". The label travels apart in `custom_type`, and
// new_account_draft joins the two again.
std::string type_key_of(const core::AccountType& type) {
  return type.kind == core::AccountType::Custom ? std::string("custom") : type.key();
}

StyleRecord full_width(StyleRecord s) {
  s.width = Length::percent(100);
  return s;
}
}  // namespace

// The signals are matched to the members by position, here and in draft_values. Several neighbours
// hold text, so two swapped entries would still compile and quietly exchange their fields.
DraftFields make_draft_fields(const DraftValues& v) {
  return {reactive::create_signal(v.name),        reactive::create_signal(v.type_key),
          reactive::create_signal(v.custom_type), reactive::create_signal(v.currency),
          reactive::create_signal(v.color),       reactive::create_signal(v.tracking)};
}

// Reads every field with tracking, which is what makes the effect in sync_new_account_draft run
// again after an edit to any of them.
DraftValues draft_values(const DraftFields& f) {
  return {f.name.get(),     f.type_key.get(), f.custom_type.get(),
          f.currency.get(), f.color.get(),    f.tracking.get()};
}

// A new-account override already in the decisions wins, so a card built again shows what was
// entered before. With no override, or one that names an existing account, the form starts from
// the reference as its name, the given currency and the defaults of DraftValues.
DraftValues initial_draft_values(const core::import::ImportDecisions& decisions, std::string_view reference,
                                 core::Currency plan_currency) {
  const auto it = decisions.account_overrides.find(std::string(reference));
  if (it != decisions.account_overrides.end()) {
    if (const auto* created = it->second.as<AccountChoice::New>()) {
      const core::AccountInput& a = created->account;
      DraftValues v;
      v.name = a.name;
      v.type_key = type_key_of(a.account_type);
      if (a.account_type.kind == core::AccountType::Custom) v.custom_type = a.account_type.label;
      v.currency = std::string(core::code(a.cash_currency));
      v.color = a.color;
      v.tracking = a.tracking == core::Tracking::Snapshot ? 1 : 0;
      return v;
    }
  }
  DraftValues v;
  v.name = std::string(reference);
  v.currency = std::string(core::code(plan_currency));
  return v;
}

// Turns the form's raw values into the account to store. The name is trimmed only here: " Cash "
// in the field gives an account named "Cash" while the field keeps its spaces, so a comparison
// with a stored account has to be made on this result and not on the fields.
core::AccountInput new_account_draft(const DraftValues& v, std::string_view reference) {
  core::AccountInput a;
  a.name = std::string(core::unicode::trim(v.name));
  a.institution = "Imported";
  a.color = v.color;
  a.account_number = std::string(reference);
  // One rule with the accounts page's form: a custom type left blank is "Other".
  a.account_type = accounts::account_type_from_key(v.type_key, v.custom_type);
  // Index 1 is the snapshot mode and any other index counts as the ledger; initial_draft_values
  // maps the stored mode back to 1 and 0.
  a.tracking = v.tracking == 1 ? core::Tracking::Snapshot : core::Tracking::Ledger;
  // A currency code that does not parse becomes USD, so the draft always has a currency.
  a.cash_currency = core::parse_currency(v.currency).value_or(core::Currency::USD);
  return a;
}

std::optional<std::string> custom_type_note(std::string_view label) {
  if (!core::unicode::trim(label).empty()) return std::nullopt;
  return std::string(kBlankCustomTypeNote);
}

// The reason is worded to follow a colon, as new_account_blockers uses it; here it stands alone
// and so gets a capital.
std::optional<std::string> custom_type_refusal(std::string_view label) {
  if (std::optional<std::string> why = accounts::custom_type_reason(label))
    return core::unicode::capitalize_first(*why);
  return std::nullopt;
}

// Blank is tested first because it has its own wording; the general name rule speaks only for a
// name that has some text.
std::optional<std::string> new_account_name_refusal(std::string_view name) {
  if (accounts::account_name_blank(name)) return std::string(kNameNeededToCommit);
  return accounts::account_name_refusal(name);
}

// Judges the accounts the plan would create, not the fields of a card. The name and the custom
// type are checked separately, so one account can add two lines: a blank name and a refused type
// label are both listed under its key.
std::vector<std::string> new_account_blockers(const core::import::ImportPlan& plan) {
  std::vector<std::string> out;
  for (const PlannedAccount& p : plan.accounts) {
    // Kept in a local because `created` points into it.
    const std::optional<AccountChoice> choice = plan.account_choice(p.key);
    const auto* created = choice ? choice->as<AccountChoice::New>() : nullptr;
    if (!created) continue;
    const std::string& name = created->account.name;
    if (accounts::account_name_blank(name))
      out.push_back("The new account for " + p.key + " needs a name");
    else if (std::optional<std::string> why = accounts::account_name_reason(name))
      out.push_back("The new account for " + p.key + ": " + *why);
    if (created->account.account_type.kind == core::AccountType::Custom)
      if (std::optional<std::string> why = accounts::custom_type_reason(created->account.account_type.label))
        out.push_back("The new account for " + p.key + ": " + *why);
  }
  return out;
}

AccountCard make_account_card(const ImportReviewState& s, const core::import::ImportPlan* plan,
                              core::import::PlannedAccount account) {
  // The plan's choice comes first. Without a plan, or when the plan has none for this key, the
  // account's default choice decides what the picker shows at the start.
  std::optional<AccountChoice> choice;
  if (plan) choice = plan->account_choice(account.key);
  if (!choice) choice = account.default_choice;
  const auto* existing = choice->as<AccountChoice::Existing>();
  // The currency the plan proposes for this account, which may be its own statement's.
  const auto* proposed = account.default_choice.as<AccountChoice::New>();
  // Falls from the account's own proposal to the plan's currency and then to USD: an account
  // proposed in EUR inside a USD plan starts its form in EUR.
  const core::Currency currency = proposed ? proposed->account.cash_currency
                                  : plan   ? plan->currency
                                           : core::Currency::USD;
  // Untracked, because edits in the card write into these same decisions, and a tracked read would
  // make whatever builds the card run again on each of them.
  const DraftValues values = s.decisions.with_untracked(
      [&](const core::import::ImportDecisions& d) { return initial_draft_values(d, account.key, currency); });
  // `account` is moved away here, so everything read from it, the currency and the form values,
  // has to be worked out above.
  AccountCard card{std::move(account),
                   currency,
                   s.plan,
                   s.decisions,
                   reactive::create_signal(existing ? existing->id.str() : std::string(kNewAccountValue)),
                   reactive::create_signal(existing == nullptr),
                   make_draft_fields(values)};
  return card;
}

// The new-account entry comes last and is there without a plan too, so the list is never empty.
std::vector<components::SelectOption> account_picker_options(const core::import::ImportPlan* plan) {
  std::vector<components::SelectOption> options;
  if (plan) {
    for (const core::import::KnownAccount& k : plan->known_accounts) options.push_back({k.id.str(), k.label});
  }
  options.push_back({std::string(kNewAccountValue), std::string(kNewAccountLabel)});
  return options;
}

std::string account_picker_label(const std::vector<components::SelectOption>& options,
                                 std::string_view selection) {
  return components::label_or(options, selection, kNoAccountChosen);
}

void account_picked(const AccountCard& card, const std::string& value) {
  if (value == kNewAccountValue) {
    // No override is written here. Raising the flag wakes the effect of sync_new_account_draft,
    // which stores the fields as they stand, including anything typed before an existing account
    // was picked.
    if (card.is_new.is_alive()) card.is_new.set(true);
    return;
  }
  // Lowered before the override is written: the draft effect then returns without storing, and the
  // form's values cannot replace the picked account.
  if (card.is_new.is_alive()) card.is_new.set(false);
  if (!card.decisions.is_alive()) return;
  card.decisions.update([&](core::import::ImportDecisions& d) {
    d.account_overrides.insert_or_assign(card.account.key, AccountChoice::existing(core::AccountId(value)));
  });
}

std::string_view match_reason_text(std::string_view reason) {
  if (reason == "id") return "account ID";
  if (reason == "number") return "account number";
  if (reason == "last4") return "last four digits";
  if (reason == "nickname") return "name";
  if (reason == "waiting") return "the one account without transactions yet";
  // An unlisted reason is shown as it came. The result then points into the caller's text and must
  // not outlive it.
  return reason;
}

std::string account_target_label(const core::import::ImportPlan* plan,
                                 const core::import::PlannedAccount& account) {
  if (!plan) return {};
  const std::optional<AccountChoice> choice = plan->account_choice(account.key);
  std::string text;
  if (!choice) {
    text = "Unassigned";
  } else if (const auto* created = choice->as<AccountChoice::New>()) {
    text = created->account.name.empty() ? std::string("New account")
                                         : "New account \u00b7 " + created->account.name;
  } else if (const auto* existing = choice->as<AccountChoice::Existing>()) {
    const KnownAccount* known = known_account(*plan, existing->id);
    // An id that is missing from the known accounts is shown as it is, so the line still names a
    // target.
    text = known ? known->label : existing->id.str();
  }
  // The reason explains an automatic match only. "Brokerage (matched by last four digits)" loses
  // its bracket as soon as the decisions hold an override for this key, even one that picks the
  // same account.
  if (account.match_reason && !plan->decisions.account_overrides.contains(account.key))
    text += " (matched by " + std::string(match_reason_text(*account.match_reason)) + ")";
  return text;
}

// Only a count of exactly one drops the "s": 1 and 0 give "1 transaction" and "0 positions".
std::string account_counts_line(const core::import::PlannedAccount& account) {
  const auto counted = [](uint64_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
  };
  return counted(account.transactions, "transaction") + " \u00b7 " + counted(account.positions, "position");
}

std::string account_stated_cash_line(const core::import::ImportPlan* plan,
                                     const core::import::PlannedAccount& account) {
  if (!plan || !plan->statement) return {};
  std::vector<std::string> amounts;
  for (const core::StatementAccount& stated : plan->statement->account_details)
    if (stated.key == account.key && stated.cash)
      amounts.push_back(core::Money{*stated.cash, stated.cash_currency}.fmt());
  // The cash holdings below only add to a stated amount; without one there is no line, even when
  // the statement lists such holdings.
  if (amounts.empty()) return {};
  // Money in other currencies is kept as cash positions beside the account's own cash.
  for (const core::StatementHolding& h : plan->statement->holdings)
    if (h.account == account.key && h.symbol == "CASH")
      amounts.push_back(core::Money{h.quantity, h.currency}.fmt());
  return "Cash " + core::spoken_list(amounts) + " on the statement";
}

std::string unnamed_account_line(const core::import::ImportPlan* plan, std::string_view account_key) {
  if (!plan || !plan->statement || plan->statement->unnamed_account != account_key) return {};
  return std::string(kNamedAfterFile);
}

std::vector<std::string> account_figure_warnings(const core::import::ImportPlan* plan,
                                                 std::string_view account_key) {
  if (!plan || !plan->statement) return {};
  for (const core::StatementAccount& stated : plan->statement->account_details)
    if (stated.key == account_key) return stated.unreadable_figures;
  return {};
}

// Speaks only when transactions would go into an existing, known snapshot account that is not set
// to switch. Once the account's id is in ledger_switches this falls silent and ledger_switch_line
// takes over, so the two never show together.
std::string snapshot_target_warning(const core::import::ImportPlan* plan,
                                    const core::import::PlannedAccount& account) {
  if (!plan || account.transactions == 0) return {};
  const std::optional<AccountChoice> choice = plan->account_choice(account.key);
  const auto* existing = choice ? choice->as<AccountChoice::Existing>() : nullptr;
  if (!existing) return {};
  const KnownAccount* known = known_account(*plan, existing->id);
  if (!known || !known->is_snapshot() || plan->ledger_switches.contains(existing->id.str())) return {};
  return std::string(kSnapshotTargetWarning);
}

std::string ledger_switch_line(const core::import::ImportPlan* plan,
                               const core::import::PlannedAccount& account) {
  if (!plan) return {};
  const std::optional<AccountChoice> choice = plan->account_choice(account.key);
  const auto* existing = choice ? choice->as<AccountChoice::Existing>() : nullptr;
  if (!existing || !plan->ledger_switches.contains(existing->id.str())) return {};
  return std::string(kLedgerSwitchNote);
}

std::string_view tracking_mode_hint(size_t tracking) { return tracking == 1 ? kSnapshotHint : kLedgerHint; }

void sync_new_account_draft(const AccountCard& card) {
  // Held by pointer because the effect's lambda is not mutable and could not change a bool it had
  // captured by value.
  auto first = std::make_shared<bool>(true);
  reactive::create_effect([card, first] {
    // The flag and all the fields are read before any return. An effect follows what it reads
    // during a run, so leaving earlier on the first run would give it nothing to follow and later
    // edits would go unstored.
    const bool creating = card.is_new.get();
    const DraftValues values = draft_values(card.draft);
    // The first run only subscribes. Storing the draft at this point would turn the mere display
    // of a card into an override, and account_target_label would drop its "matched by" text.
    if (*first) {
      *first = false;
      return;
    }
    if (!creating || !card.decisions.is_alive()) return;
    core::AccountInput draft = new_account_draft(values, card.account.key);
    reactive::untrack([&] {
      card.decisions.update([&](core::import::ImportDecisions& d) {
        d.account_overrides.insert_or_assign(card.account.key, AccountChoice::create(std::move(draft)));
      });
    });
  });
}

// Brings the card in line when its override changes elsewhere. With no override for the key the
// card is left as it is, so removing one does not reset the picker or the fields.
void follow_account_decision(const AccountCard& card) {
  reactive::create_effect([card] {
    if (!card.decisions.is_alive()) return;
    const std::optional<AccountChoice> choice =
        card.decisions.with([&](const core::import::ImportDecisions& d) -> std::optional<AccountChoice> {
          const auto it = d.account_overrides.find(card.account.key);
          if (it == d.account_overrides.end()) return std::nullopt;
          return it->second;
        });
    if (!choice) return;
    // The decisions are the one thing this effect may follow. If the field reads below were
    // tracked, an edit could run it before the edit is stored, and the old value would be put back
    // over the typing.
    reactive::untrack([&] {
      if (const auto* existing = choice->as<AccountChoice::Existing>()) {
        if (card.selection.get() != existing->id.str()) card.selection.set(existing->id.str());
        if (card.is_new.get()) card.is_new.set(false);
        return;
      }
      const core::AccountInput& wanted = choice->as<AccountChoice::New>()->account;
      // Compares the account the fields would give, not their raw text. After "My " is typed the
      // stored name is "My"; the trimmed draft equals it, so the field keeps its space and "My
      // Fund" can be typed to the end.
      if (card.is_new.get() && new_account_draft(draft_values(card.draft), card.account.key) == wanted)
        return;
      const DraftValues v =
          initial_draft_values(card.decisions.get_untracked(), card.account.key, card.plan_currency);
      // Batched so that the effect of sync_new_account_draft sees the complete set. Set one at a
      // time, the fields could make it store a mix of old and new values over the very decision
      // being followed.
      reactive::batch([&] {
        if (card.draft.name.get() != v.name) card.draft.name.set(v.name);
        if (card.draft.type_key.get() != v.type_key) card.draft.type_key.set(v.type_key);
        if (card.draft.custom_type.get() != v.custom_type) card.draft.custom_type.set(v.custom_type);
        if (card.draft.currency.get() != v.currency) card.draft.currency.set(v.currency);
        if (card.draft.color.get() != v.color) card.draft.color.set(v.color);
        if (card.draft.tracking.get() != v.tracking) card.draft.tracking.set(v.tracking);
        if (card.selection.get() != kNewAccountValue) card.selection.set(std::string(kNewAccountValue));
        if (!card.is_new.get()) card.is_new.set(true);
      });
    });
  });
}

theme::StyleRecord account_card_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 6;
  return s;
}

theme::StyleRecord account_reference_style() { return full_width(theme::body_emphasis_primary_style()); }

// The card's lines wrap: a one-line text as wide as "Brokerage · Broker 1 ··1234 (matched
// by last four digits)" made the whole rail wider than its pane, which cut every card.
theme::StyleRecord account_target_style() {
  theme::StyleRecord s = full_width(theme::caption_secondary_style());
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

theme::StyleRecord account_counts_style() {
  theme::StyleRecord s = full_width(theme::caption_secondary_style());
  s.text_overflow = theme::TextOverflow::Wrap;
  return s;
}

// A hidden line is taken out of the layout, not just left blank, so it takes no room in the card.
theme::StyleRecord ledger_switch_style(bool shown) {
  StyleRecord s = account_counts_style();
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord snapshot_warning_style(bool shown) {
  StyleRecord s = full_width(theme::caption_secondary_style());
  s.color = theme::color(T::TextWarning);
  s.text_overflow = theme::TextOverflow::Wrap;
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord picker_trigger_style() {
  StyleRecord s = theme::outline_button_style(0);
  s.width = Length::percent(100);
  s.justify_content = theme::JustifyContent::SpaceBetween;
  return s;
}

theme::StyleRecord new_account_form_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 6;
  s.padding = theme::Edges{8, 8, 8, 8};
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  return s;
}

theme::StyleRecord color_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.column_gap = 4;
  s.row_gap = 4;
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::import_review
