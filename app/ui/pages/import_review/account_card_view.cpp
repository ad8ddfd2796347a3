/*
 * Builds the review card of one planned account: what it will be matched to, its counts and
 * warnings, the account picker and, for a new account, the form that describes it. The card's
 * state is one bundle of signals, `c`, which the closures copy. The picker writes the selection,
 * the form writes the draft, and the target, warning and switch lines read the plan again through
 * `c`. The counts, stated cash, unreadable figures and picker options are worked out once at build
 * time, so they change only with a new card.
 */
#include "app/ui/pages/import_review/account_card_view.h"
#include "app/logic/kit/components/popovers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/import_review/account_fields.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/import_review/account_fields_view.h"
#include "app/ui/pages/import_review/review_cards_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using app::components::SelectOption;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

// A bordered pill with the choice's text and a caret; a click opens the searchable list
// under it, which goes with the pill when the card is rebuilt while it is open.
toolkit::View* search_picker(std::vector<SelectOption> options, state::Signal<std::string> value,
                             std::function<std::string()> text, std::string placeholder,
                             std::function<void(const std::string&)> on_change = nullptr) {
  // `text` is a function so that the pill can follow the signal after it is built. With no
  // `on_change`, as for the currency, `value` is the only way a choice gets back to the caller.
  components::SearchTriggerSpec spec;
  spec.style = logic::picker_trigger_style;
  spec.text = std::move(text);
  spec.one_line = true;
  spec.options = std::move(options);
  spec.select.value = value;
  spec.select.on_change = std::move(on_change);
  spec.select.placeholder = std::move(placeholder);
  return components::search_select_trigger(std::move(spec));
}

// "Auto" over the eight swatches: side by side they are wider than the rail's card.
toolkit::View* color_row(state::Signal<std::optional<std::string>> color) {
  auto* column = box(toolkit::Axis::Column, [] {
    // The shared row style is reused for the column with its alignment changed, so the "Auto" chip
    // keeps its own width instead of being stretched across the card.
    StyleRecord s = logic::color_row_style();
    s.align_items = app::theme::AlignItems::Start;
    return s;
  });
  column->setObjectName(QStringLiteral("new-account-colors"));
  auto* chip = new toolkit::TextLabel(text_of(app::accounts::kAutoColorLabel));
  chip->setObjectName(QStringLiteral("new-account-auto-color"));
  // An empty optional stands for "Auto", so the chip shows as chosen exactly while the signal
  // holds no colour.
  toolkit::bind(chip, [color] { return logic::auto_color_chip_style(!color.get().has_value()); });
  chip->set_on_click([color] { return app::accounts::clear_account_color(color); });
  column->add(chip);
  auto* row = box(toolkit::Axis::Row, logic::color_row_style);
  for (const core::TagColor tag : core::TagColor::all()) {
    auto* frame = new toolkit::View;
    frame->setObjectName(QStringLiteral("new-account-swatch-") + text_of(tag.key()));
    // `tag` is captured by value, since the loop variable is gone after each pass while the
    // closures stay.
    toolkit::bind(frame, [color, tag] {
      return logic::color_swatch_style(app::accounts::swatch_chosen(color.get(), tag));
    });
    auto* dot = new toolkit::View;
    // The dot lies on top of the frame, so presses must pass through it to reach the frame's click
    // handler.
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::bind(dot, [tag] { return logic::color_swatch_dot_style(tag); });
    frame->add(dot);
    frame->set_on_click([color, tag] { return app::accounts::pick_account_color(color, tag); });
    row->add(frame);
  }
  column->add(row);
  return column;
}
}  // namespace

// The inputs work directly on the draft's signals and the form keeps no values of its own. There
// is no submit step here, and a form built again starts from whatever the draft holds at that
// time.
toolkit::View* new_account_form(const logic::DraftFields& draft) {
  auto* form = box(toolkit::Axis::Column, logic::new_account_form_style);
  form->setObjectName(QStringLiteral("new-account-form"));
  form->add(label(logic::kNewAccountHeading, app::theme::caption_strong_secondary_style));

  auto* name = components::text_input(draft.name);
  name->setObjectName(QStringLiteral("new-account-name"));
  name->set_placeholder(text_of(logic::kAccountNamePlaceholder));
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  name->set_layer(1, full);
  form->add(name);
  // Said where the name is typed: the commit would refuse the account and with it the import.
  auto* refusal = components::live_refusal_line(
      form, [text = draft.name] { return logic::new_account_name_refusal(text.get()); },
      app::theme::refusal_line_style);
  refusal->setObjectName(QStringLiteral("new-account-name-refusal"));

  components::SelectSpec type;
  type.options = app::accounts::account_type_choices();
  type.value = draft.type_key;
  // The signal holds the choice's key, not its label, so the label to show is looked up from the
  // key.
  type.trigger_text = [key = draft.type_key] {
    return app::components::matching_label(app::accounts::account_type_choices(), key.get());
  };
  type.full_width = true;
  toolkit::View* type_select = components::select(std::move(type));
  type_select->setObjectName(QStringLiteral("new-account-type"));
  form->add(type_select);

  auto* custom = new toolkit::View(toolkit::Axis::Column);
  custom->set_layer(0, full);
  // Only the type key is read tracked. Building the input untracked keeps a read of the custom
  // label from becoming a dependency, which would replace the input while someone types in it.
  // Inside this lambda `label` is the draft's signal and hides the toolkit function of that name.
  toolkit::dyn_child(custom, [key = draft.type_key, label = draft.custom_type]() -> QWidget* {
    const bool is_custom = app::accounts::is_custom_choice(key.get());
    return reactive::untrack([&] { return import_review::custom_type_input(label, is_custom); });
  });
  form->add(custom);

  toolkit::View* currency_picker = search_picker(
      app::accounts::currency_choices(), draft.currency,
      [code = draft.currency] { return app::accounts::currency_label(code.get()); },
      std::string(logic::kSearchCurrenciesPlaceholder));
  currency_picker->setObjectName(QStringLiteral("new-account-currency"));
  form->add(currency_picker);

  form->add(color_row(draft.color));
  toolkit::View* tracking = components::segmented_control({"Ledger", "Snapshot"}, draft.tracking);
  tracking->setObjectName(QStringLiteral("new-account-tracking"));
  form->add(tracking);
  auto* hint = new toolkit::TextLabel;
  hint->setObjectName(QStringLiteral("new-account-hint"));
  // Run in the form's scope, so the binding belongs to the form and not to whichever scope the
  // caller is in. It reads the signal that the segmented control above was given, so the hint
  // changes with the chosen mode.
  form->scope().run([&] {
    toolkit::bind_text(hint,
                       [t = draft.tracking] { return std::string(logic::tracking_mode_hint(t.get())); });
  });
  toolkit::bind(hint, [] {
    StyleRecord s = app::theme::caption_secondary_style();
    // The full width gives the text an edge to wrap against.
    s.width = app::theme::Length::percent(100);
    s.text_overflow = app::theme::TextOverflow::Wrap;
    return s;
  });
  form->add(hint);
  return form;
}

// `plan` is used only while the card is being built, and no closure here captures the raw pointer;
// those that run later read c.plan. `account` is moved into the bundle, so everything after that
// must use c.account.
toolkit::View* account_card(const logic::ImportReviewState& s, const core::import::ImportPlan* plan,
                            core::import::PlannedAccount account) {
  auto* column = box(toolkit::Axis::Column, logic::account_card_column_style);
  toolkit::View* card = review_card(column);
  card->setObjectName(QStringLiteral("account-card"));
  // Made in the card's scope so that the state it sets up is tied to the card.
  const logic::AccountCard c =
      card->scope().run([&] { return logic::make_account_card(s, plan, std::move(account)); });

  column->add(label(c.account.key, logic::account_reference_style));
  auto* target = new toolkit::TextLabel;
  target->setObjectName(QStringLiteral("account-target"));
  // Made and bound together with the target line but added only after the picker, so the warning
  // appears beneath the control whose choice it concerns.
  auto* warning = new toolkit::TextLabel;
  warning->setObjectName(QStringLiteral("account-warning"));
  card->scope().run([&] {
    // `c` is copied because the closure outlives this function. The first get reads the signal,
    // which lets the line follow a new plan, and the second takes the raw pointer out of what it
    // holds.
    toolkit::bind_text(target, [c] { return logic::account_target_label(c.plan.get().get(), c.account); });
    toolkit::bind_text(warning,
                       [c] { return logic::snapshot_target_warning(c.plan.get().get(), c.account); });
  });
  toolkit::bind(target, logic::account_target_style);
  // The label stays in the card even with nothing to say. The message is worked out again here so
  // that the style knows whether it is empty, and text and style change from the same source.
  toolkit::bind(warning, [c] {
    return logic::snapshot_warning_style(
        !logic::snapshot_target_warning(c.plan.get().get(), c.account).empty());
  });
  column->add(target);
  auto* switching = new toolkit::TextLabel;
  switching->setObjectName(QStringLiteral("account-ledger-switch"));
  card->scope().run([&] {
    toolkit::bind_text(switching, [c] { return logic::ledger_switch_line(c.plan.get().get(), c.account); });
  });
  toolkit::bind(switching, [c] {
    return logic::ledger_switch_style(!logic::ledger_switch_line(c.plan.get().get(), c.account).empty());
  });
  column->add(switching);
  column->add(label(logic::account_counts_line(c.account), logic::account_counts_style));
  // An empty string means there is nothing to state, and no line is added at all.
  if (std::string cash = logic::account_stated_cash_line(plan, c.account); !cash.empty()) {
    auto* stated = new toolkit::TextLabel;
    stated->setObjectName(QStringLiteral("account-stated-cash"));
    // The cash text is fixed by now; it is the masking that sits in the binding, so that it can be
    // applied again later.
    card->scope().run(
        [&] { toolkit::bind_text(stated, [cash] { return visibility::mask_amounts_in_text(cash); }); });
    toolkit::bind(stated, logic::account_counts_style);
    column->add(stated);
  }
  if (std::string named = logic::unnamed_account_line(plan, c.account.key); !named.empty()) {
    auto* line = label(named, logic::account_counts_style);
    line->setObjectName(QStringLiteral("account-named-after-file"));
    column->add(line);
  }
  for (const std::string& figure : logic::account_figure_warnings(plan, c.account.key)) {
    // The style is fixed at true because this label exists only when there is a warning to show.
    auto* unread = label(figure, [] { return logic::snapshot_warning_style(true); });
    unread->setObjectName(QStringLiteral("account-unreadable-figure"));
    column->add(unread);
  }

  std::vector<SelectOption> options = logic::account_picker_options(plan);
  // Copies the options before the next statement moves them away. It is a statement of its own
  // because the order in which call arguments are evaluated is not fixed: written inside the call,
  // the copy could be taken from a list already emptied.
  auto text = [options, selection = c.selection] {
    return logic::account_picker_label(options, selection.get());
  };
  toolkit::View* trigger = search_picker(std::move(options), c.selection, std::move(text),
                                         std::string(logic::kSearchAccountsPlaceholder),
                                         [c](const std::string& value) { logic::account_picked(c, value); });
  trigger->setObjectName(QStringLiteral("account-picker"));
  column->add(trigger);
  column->add(warning);

  auto* slot = new toolkit::View(toolkit::Axis::Column);
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  slot->set_layer(0, full);
  // Only is_new is read tracked, so the form is not rebuilt as its fields change. For an existing
  // account the slot holds an empty view. The draft lives in `c`, outside the slot, and does not
  // go away with the form.
  toolkit::dyn_child(slot, [c]() -> QWidget* {
    if (!c.is_new.get()) return new toolkit::View;
    return reactive::untrack([&]() -> QWidget* { return new_account_form(c.draft); });
  });
  column->add(slot);
  // These get only `c` and no widgets, so whatever they change reaches the card through its
  // signals. The card's scope ties them to the card.
  card->scope().run([&] {
    logic::sync_new_account_draft(c);
    logic::follow_account_decision(c);
  });
  return card;
}

}  // namespace vek::app::ui::import_review
