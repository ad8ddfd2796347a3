/*
 * Builds the Accounts section: the base currency row, the controls that link or add accounts, and
 * a table whose rows can open an editor for a name and a colour. accounts_section creates one
 * AccountEditor and hands it down to the table, the rows and the editor, which share through it
 * the account being edited, the typed text, the draft and the measured column layout. Clicks go to
 * functions in the logic namespace, and the list is built again when the signals it reads change.
 * Layout is a loop: rows are built, place_columns measures them and sets the compact flag and the
 * actions width, and a change of compact builds the rows again.
 */
#include "app/ui/pages/settings/accounts_view.h"

#include <QMetaObject>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/accounts/linking.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::settings::AccountListRow;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// One gap value is used in both directions, so rows and columns can share this style. The zero
// minimum width lets the box shrink below the natural width of its content instead of pushing its
// parent wider.
StyleRecord gapped_full_column(double gap) {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.min_width = app::theme::Length::px(0);
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

StyleRecord full_line() {
  StyleRecord s = gapped_full_column(8);
  s.align_items = app::theme::AlignItems::Center;
  return s;
}

// A cell that keeps its width when the line runs short of space; if it shrank, the headings would
// no longer stand over the columns below them.
StyleRecord fixed_cell(double width) {
  StyleRecord s;
  s.width = app::theme::Length::px(width);
  s.flex_shrink = 0;
  return s;
}

// The heading cell that takes the width the fixed cells leave over. With a minimum of zero it is
// also the one that gives way first.
StyleRecord grow_cell() {
  StyleRecord s = logic::column_heading_style();
  s.flex_grow = 1;
  s.min_width = app::theme::Length::px(0);
  return s;
}

// The text wrapped, at most 560 px wide.
frame::WrappedLabel* wrapped_560(std::string_view text, std::function<StyleRecord()> style) {
  auto* l = new frame::WrappedLabel(toolkit::text_of(text));
  // The caller's style runs inside the binding, so it is worked out again when something it reads
  // changes. Wrapping and the 560 px limit are set after it and therefore win over whatever it
  // chose.
  toolkit::bind(l, [style = std::move(style)] {
    StyleRecord st = style();
    st.text_overflow = app::theme::TextOverflow::Wrap;
    st.max_width = app::theme::Length::px(560);
    return st;
  });
  l->set_alignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// A text label made clickable. `name` is a view that need not end in a null character, so its
// length is passed along with its data. The name matters beyond lookup: place_columns finds a
// row's buttons by it.
toolkit::TextLabel* account_button(std::string_view text, std::string_view name, std::function<void()> run) {
  auto* b = toolkit::label(text, [] { return logic::account_action_button_style(); });
  b->setObjectName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  b->set_on_click([run = std::move(run)] {
    run();
    return toolkit::EventFlow::Stop;
  });
  return b;
}

// The click only raises account_form_request; no form is built here. The variant is the caller's
// choice: Secondary beside the Connect button, Primary where linking is not configured and this is
// the one button on the line.
toolkit::View* add_manually_button(const AccountsInputs& in, components::ButtonVariant variant) {
  auto* add = labelled_button(
      app::accounts::kAddManuallyLabel, variant,
      action([request = in.account_form_request] { logic::add_account_manually_click(request); }));
  add->setObjectName(QStringLiteral("settings-accounts-add-manually"));
  return add;
}

// The action line, the progress and error lines (linking configured).
void add_linking_controls(toolkit::View* block, const AccountsInputs& in) {
  auto* line = toolkit::box(toolkit::Axis::Row, full_line);
  components::ButtonSpec connect;
  // Label and disabled state both follow `linking`, so while a link is under way the button
  // changes its text and refuses a second click.
  connect.label = std::make_shared<const std::function<std::string()>>(
      [linking = in.linking] { return std::string(app::accounts::connect_button_label(linking.get())); });
  connect.variant = components::ButtonVariant::Primary;
  connect.disabled =
      std::make_shared<const std::function<bool()>>([linking = in.linking] { return linking.get(); });
  connect.on_click =
      action([linking = in.linking, hook = in.on_connect] { app::accounts::connect_click(linking, hook); });
  auto* connect_button = components::button(std::move(connect));
  connect_button->setObjectName(QStringLiteral("settings-accounts-connect"));
  line->add(connect_button);
  line->add(add_manually_button(in, components::ButtonVariant::Secondary));
  line->add(toolkit::grow_spacer());
  block->add(line);

  auto* status = new toolkit::View(toolkit::Axis::Column);
  status->setObjectName(QStringLiteral("settings-accounts-link-status"));
  // Returning null leaves the status box without a child, so it holds a label only while there is
  // text to show.
  toolkit::dyn_child(status, [linking = in.linking, text = in.link_status]() -> QWidget* {
    const auto shown = app::accounts::link_status_text(linking.get(), text.get());
    if (!shown) return nullptr;
    // Only the two signals read above should rebuild this child. Building the label untracked
    // keeps anything read during its construction from becoming a further dependency.
    return reactive::untrack([&] { return toolkit::label(*shown, app::theme::caption_secondary_style); });
  });
  block->add(status);

  auto* error = new toolkit::View(toolkit::Axis::Column);
  error->setObjectName(QStringLiteral("settings-accounts-link-error"));
  toolkit::dyn_child(error, [message = in.link_error]() -> QWidget* {
    const auto shown = message.get();
    if (!shown) return nullptr;
    // An error message can be long, so it wraps at 560 px, unlike the progress text above, which
    // is a plain label.
    return reactive::untrack([&] { return wrapped_560(*shown, logic::error_caption_style); });
  });
  block->add(error);
}

// The names of the buttons that count towards the actions width. A new button in account_row needs
// its name here, or the column is measured without it. Cancel and Display name replace each other,
// so a row holds one of them at a time.
bool is_row_button(const QString& name) {
  return name == QStringLiteral("settings-account-positions") ||
         name == QStringLiteral("settings-account-change") ||
         name == QStringLiteral("settings-account-cancel") ||
         name == QStringLiteral("settings-account-display-name");
}

// The columns for the table's width from what its rows hold as they measure: the widest
// badge, and the widest row of buttons with the gaps between them.
void place_columns(QWidget* table, const AccountEditor& editor, double width) {
  double badge = 0;
  // Sum of widths and number of buttons, keyed by the box that holds them. Buttons of one account
  // share a parent, so this groups them by row in the wide and the compact shape alike.
  std::map<const QWidget*, std::pair<double, int>> rows;
  for (auto* label : table->findChildren<toolkit::TextLabel*>()) {
    const QString name = label->objectName();
    // sizeHint is the width a label asks for, not the width it was given, so a squeezed row still
    // reports what it needs.
    if (name == QStringLiteral("settings-account-badge"))
      badge = std::max(badge, static_cast<double>(label->sizeHint().width()));
    else if (is_row_button(name)) {
      auto& [sum, count] = rows[label->parentWidget()];
      sum += label->sizeHint().width();
      ++count;
    }
  }
  double buttons = 0;
  // n buttons have n - 1 gaps between them: three buttons of 80, 60 and 70 px need 210 px plus
  // twice kActionsGap. An entry exists only once a button was found, so the count is at least 1.
  // With no rows, `buttons` stays 0.
  for (const auto& [box, measured] : rows)
    buttons = std::max(buttons, measured.first + logic::kActionsGap * (measured.second - 1));
  const logic::AccountColumns columns = logic::account_columns(width, badge, buttons);
  // Signals are set only when the value differs, which lets the loop settle: a change of compact
  // rebuilds the rows, the new rows queue another measurement, and that one finds nothing to set
  // once the result repeats. The is_alive tests cover a call that arrives after the editor's
  // signals are gone.
  if (editor.actions_width.is_alive() && editor.actions_width.get_untracked() != columns.actions_width)
    editor.actions_width.set(columns.actions_width);
  if (editor.compact.is_alive() && editor.compact.get_untracked() != columns.compact)
    editor.compact.set(columns.compact);
}

// Headings in the order of a wide row: dot, names, last sync, actions. The badge has no heading;
// the growing Account cell spans both the names and the badge. The header is built once and
// follows the editor's signals, while the rows are rebuilt.
toolkit::View* table_header(const AccountEditor& editor) {
  auto* header = toolkit::box(toolkit::Axis::Row, logic::accounts_header_style);
  // An empty cell as wide as the colour dot, so that the Account heading starts where the names
  // start.
  header->add(toolkit::box(toolkit::Axis::Row, [] { return fixed_cell(logic::kColorDotSize); }));
  header->add(toolkit::label(logic::kAccountColumn, grow_cell));
  auto* synced = toolkit::label(logic::kLastSyncedColumn, [] {
    StyleRecord s = logic::column_heading_style();
    s.width = app::theme::Length::px(logic::kSyncedColumnWidth);
    s.flex_shrink = 0;
    return s;
  });
  // In a compact table the rows move the last sync and the buttons under the names, so these two
  // headings would stand over nothing.
  toolkit::show_when(synced, [compact = editor.compact] { return !compact.get(); });
  header->add(synced);
  auto* actions =
      toolkit::box(toolkit::Axis::Row, [width = editor.actions_width] { return fixed_cell(width.get()); });
  toolkit::show_when(actions, [compact = editor.compact] { return !compact.get(); });
  header->add(actions);
  return header;
}
}  // namespace

toolkit::View* accounts_section(const SettingsContext& ctx) {
  const AccountsInputs& in = ctx.accounts;
  auto* page = toolkit::box(toolkit::Axis::Column, [] { return gapped_full_column(0); });
  page->setObjectName(QStringLiteral("settings-accounts"));
  // Created in the page's scope, so the editor's signals belong to the page and not to a table
  // row, and outlast the rebuilds of the list.
  const AccountEditor editor =
      page->scope().run([&] { return logic::create_account_editor(in.display_draft); });
  // A quit keeps a name the hold refused: it is written once more, the quit waiting for it.
  toolkit::before_quit(
      page, [editor, hook = in.on_display_edit] { logic::keep_display_draft_at_quit(editor, hook); });
  // A quit asked while the name is being written waits for it, and says so while a hold lasts.
  toolkit::hold_quit(page, [editor] { return logic::display_hold_quit(editor); });
  // The children are built inside the page's scope too, so the signals and effects made along the
  // way are owned by the page.
  page->scope().run([&] {
    page->add(base_currency_row(ctx));
    page->add(group_heading(logic::kLinkedAccountsHeading));
    auto* block = toolkit::box(toolkit::Axis::Column, [] { return gapped_full_column(12); });
    // Read when the section is built: the page itself is built once a run.
    bool configured = in.linking_configured;
    // `shared` does not keep its object alive. While the object exists its flag replaces the one
    // from the inputs; once it is gone the input's flag stands.
    if (const auto shared = ctx.shared.lock()) configured = shared->brokerage_linking_configured;
    if (configured) {
      add_linking_controls(block, in);
    } else {
      auto* hint = wrapped_560(logic::kLinkingNotConfigured, app::theme::body_secondary_style);
      hint->setObjectName(QStringLiteral("settings-accounts-not-configured"));
      block->add(hint);
      auto* line = toolkit::box(toolkit::Axis::Row, full_line);
      line->add(add_manually_button(in, components::ButtonVariant::Primary));
      line->add(toolkit::grow_spacer());
      block->add(line);
    }
    // The table follows in both cases, since accounts can be added manually without linking.
    block->add(accounts_table(in, editor));
    page->add(block);
  });
  return page;
}

toolkit::View* base_currency_row(const SettingsContext& ctx) {
  auto* block = toolkit::box(toolkit::Axis::Column, [] { return gapped_full_column(0); });
  block->setObjectName(QStringLiteral("settings-base-currency"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  // Live layers decide what the picker shows, disk layers decide the source label. Where no
  // disk_layers function is given, the live layers serve for both.
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  const std::string initial = logic::shown_base_currency(live);
  // The one signal behind this row: currency_picker writes the choice to it, and bind_live_text
  // ties it to the draft and the configuration under kBaseCurrencyKey. Passing `initial` to both
  // gives them the same starting value.
  auto field = block->scope().run([&] { return reactive::create_signal(initial); });
  block->scope().run(
      [&] { logic::bind_live_text(ctx.draft, ctx.config, field, initial, logic::kBaseCurrencyKey); });
  block->add(group_heading(logic::kPortfolioHeading));
  block->add(setting_row(logic::kBaseCurrencyLabel, currency_picker(field), logic::kBaseCurrencyDefault,
                         logic::value_source(disk, logic::kBaseCurrencyKey)));
  // The pages say so above their figures while a new base is worked out; this says so where the
  // base was chosen, so the switch does not look like it did nothing.
  if (const auto recomputing = ctx.accounts.recomputing_in; recomputing.is_alive()) {
    auto* progress = toolkit::label("", logic::caption_note_bottom_style);
    progress->setObjectName(QStringLiteral("settings-base-recomputing"));
    toolkit::bind_text(progress, [recomputing] { return logic::base_currency_progress(recomputing.get()); });
    block->add(progress);
    // Shown only while the signal holds a value; an empty one means no recomputation is being
    // reported.
    toolkit::show_when(progress, [recomputing] { return recomputing.get().has_value(); });
  }
  block->add(wrapped_560(logic::kBaseCurrencyNote, logic::caption_note_bottom_style));
  return block;
}

toolkit::View* currency_picker(reactive::Signal<std::string> field) {
  components::SearchTriggerSpec spec;
  // The trigger style supplies a least width, and 100 percent on top of it lets the trigger fill
  // the space the row gives it.
  spec.style = [] {
    StyleRecord s = app::components::select_trigger_style(app::settings::kCurrencyPickerMinWidth, true);
    s.width = app::theme::Length::percent(100);
    return s;
  };
  spec.text = [field] { return app::settings::base_currency_label(field.get()); };
  spec.text_grows = true;
  spec.options = app::settings::base_currency_choices();
  // The list and the trigger's text share this signal, so a pick shows in the trigger with no
  // callback between them.
  spec.select.value = field;
  spec.select.placeholder = std::string(app::settings::kCurrencySearch);
  spec.select.min_width = app::settings::kCurrencyPickerMinWidth;
  spec.select.max_list_height = app::settings::kCurrencyListHeight;
  auto* trigger = components::search_select_trigger(std::move(spec));
  trigger->setObjectName(QStringLiteral("settings-base-currency-picker"));
  return trigger;
}

toolkit::View* accounts_table(const AccountsInputs& in, const AccountEditor& editor) {
  auto* table = toolkit::box(toolkit::Axis::Column, logic::accounts_table_style);
  table->setObjectName(QStringLiteral("settings-accounts-table"));
  table->add(table_header(editor));
  // A resize measures the rows that already stand. They are rebuilt only if that flips compact,
  // because the list below reads compact but not actions_width.
  toolkit::watch_width(table, [table, editor](double width) { place_columns(table, editor, width); });
  auto* list = new toolkit::View(toolkit::Axis::Column);
  list->set_layer(0, gapped_full_column(0));
  toolkit::dyn_child(list, [in, editor]() -> QWidget* {
    // The tracked reads at the top decide when the list is rebuilt: new rows, another account
    // being edited, or a flip of compact. The typed name is deliberately not among them, since a
    // rebuild at each keystroke would replace the input being typed in.
    const std::vector<AccountListRow> rows = in.rows.get();
    const std::optional<std::string> editing = editor.editing_account.get();
    // A compact table places each row's buttons under its names.
    (void)editor.compact.get();
    return reactive::untrack([&]() -> QWidget* {
      if (rows.empty()) {
        auto* empty = toolkit::label(logic::kNoLinkedAccounts, logic::empty_list_style);
        empty->setObjectName(QStringLiteral("settings-accounts-empty"));
        return empty;
      }
      auto* column = new toolkit::View(toolkit::Axis::Column);
      column->set_layer(0, gapped_full_column(0));
      // An empty `editing` opens no editor; otherwise the row whose id matches gets it.
      for (const AccountListRow& row : rows)
        column->add(account_row(row, editing && *editing == row.id, in, editor));
      // New rows may hold other buttons (Cancel for Display name): measured once laid out.
      QMetaObject::invokeMethod(
          column,
          [column, editor] {
            // The climb is left to the queued call because the column has no parent yet while it
            // is being built. The column is also the call's context object, so Qt drops the call
            // if a later rebuild deletes the column first.
            for (QWidget* w = column->parentWidget(); w; w = w->parentWidget())
              if (w->objectName() == QStringLiteral("settings-accounts-table")) {
                place_columns(w, editor, w->width());
                return;
              }
          },
          Qt::QueuedConnection);
      return column;
    });
  });
  table->add(list);
  return table;
}

// Builds a row in one of two shapes. Wide, the dot, names, badge, last sync and buttons share one
// line. Compact, the last sync goes under the subtitle, and the badge and buttons go into a
// wrapping box below it. Compact is read untracked here, because accounts_table already tracks it
// and rebuilds the rows.
toolkit::View* account_row(const app::settings::AccountListRow& row, bool is_editing,
                           const AccountsInputs& in, const AccountEditor& editor) {
  auto* view = toolkit::box(toolkit::Axis::Column, logic::account_row_style);
  view->setObjectName(QStringLiteral("settings-account-") + toolkit::text_of(row.id));
  auto* line = toolkit::box(toolkit::Axis::Row, logic::account_line_style);
  line->add(components::color_dot(
      [id = row.id, key = row.color] { return app::accounts::account_accent_color(id, key); },
      logic::kColorDotSize));
  auto* names = toolkit::box(toolkit::Axis::Column, logic::account_name_column_style);
  auto* title = toolkit::label(logic::account_title(row), logic::account_title_style);
  title->setObjectName(QStringLiteral("settings-account-title"));
  names->add(title);
  auto* subtitle = toolkit::label(logic::account_subtitle(row), logic::account_subtitle_style);
  subtitle->setObjectName(QStringLiteral("settings-account-subtitle"));
  names->add(subtitle);
  // Too narrow for its column, the last sync moves under the subtitle instead of going.
  if (editor.compact.get_untracked()) {
    auto* synced_below = toolkit::label(logic::compact_synced_text(row), logic::account_subtitle_style);
    synced_below->setObjectName(QStringLiteral("settings-account-synced-below"));
    names->add(synced_below);
  }
  line->add(names);
  // Too narrow for the badge and buttons beside the names, they go under them, where they
  // wrap rather than run past the pane.
  const bool compact = editor.compact.get_untracked();
  // `trailing` is where the badge goes: the line itself when wide, the box under the names when
  // compact.
  toolkit::View* trailing = line;
  if (compact) {
    trailing = toolkit::box(toolkit::Axis::Flow, logic::account_compact_actions_style);
    trailing->setObjectName(QStringLiteral("settings-account-actions-below"));
    names->add(trailing);
  }
  auto* badge =
      toolkit::label(row.tracking ? app::accounts::kSnapshotBadge : app::accounts::kLedgerBadge,
                     [snapshot = row.tracking] { return app::accounts::tracking_badge_style(snapshot); });
  badge->setObjectName(QStringLiteral("settings-account-badge"));
  trailing->add(badge);
  // Added between the badge and the buttons, so the cell falls under its heading in the header's
  // order.
  if (!compact) line->add(toolkit::label(row.last_synced, logic::account_synced_text_style));

  // Compact reuses the box that already holds the badge, so badge and buttons wrap together. Wide
  // gets a box of its own whose width follows the measured actions_width.
  toolkit::View* actions =
      compact ? trailing : toolkit::box(toolkit::Axis::Row, [width = editor.actions_width] {
        return logic::account_actions_style(width.get());
      });
  const logic::AccountRowButtons buttons = logic::account_row_buttons(row);
  if (buttons.positions) {
    actions->add(account_button(
        logic::kPositionsButton, "settings-account-positions",
        [request = in.positions_request, id = row.id] { logic::request_positions(request, id); }));
  }
  if (buttons.change_tracking) {
    // The row is copied into the callback: the vector it comes from is a local of the list's
    // builder and is gone by the time of a click.
    actions->add(account_button(
        app::accounts::kChangeTrackingLabel, "settings-account-change",
        [request = in.tracking_request, row] { logic::request_tracking_change(request, row); }));
  }
  // Unlike the two buttons above, this place is always filled: Cancel on the row being edited,
  // Display name otherwise.
  if (is_editing) {
    actions->add(account_button(logic::kCancelButton, "settings-account-cancel",
                                [editor, id = row.id] { logic::cancel_account_display_edit(editor, id); }));
  } else {
    actions->add(account_button(logic::kDisplayNameButton, "settings-account-display-name",
                                [editor, row] { logic::start_account_display_edit(editor, row); }));
  }
  // When compact, `actions` is the box already placed under the names, so it must not be added to
  // the line as well.
  if (!compact) line->add(actions);
  view->add(line);
  if (is_editing) view->add(account_display_editor(row, in, editor));
  return view;
}

// Builds the editor under the row: a line for the name with its Save button and two refusal lines,
// then a line of colours. The name is stored on Save or through the key handler, while a click on
// a swatch or on the automatic colour goes straight to the logic.
toolkit::View* account_display_editor(const app::settings::AccountListRow& row, const AccountsInputs& in,
                                      const AccountEditor& editor) {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::account_editor_style);
  column->setObjectName(QStringLiteral("settings-account-editor"));
  auto* name_line = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s = logic::editor_line_style(8);
    s.width = app::theme::Length::percent(100);
    return s;
  });
  // One closure serves the button and the key handler, so both save the same account. It carries
  // the colour the row had when the editor was built, which goes along with the new name.
  auto save = [editor, id = row.id, color = row.color, hook = in.on_display_edit] {
    logic::save_account_display(editor, id, color, hook);
  };
  auto* input =
      components::form_field(editor.name_text, toolkit::text_of(logic::editor_placeholder(row.nickname)),
                             [save, editor](const keymap::KeyPress& press) {
                               return logic::account_editor_keys(press, save, editor);
                             });
  input->setObjectName(QStringLiteral("settings-account-name-input"));
  toolkit::bind(input, logic::account_name_input_style, 2);
  name_line->add(input);
  auto* save_button = account_button(logic::kSaveButton, "settings-account-save", save);
  // "Saving…" while the typed name is being written; the editor stays on it until stored.
  toolkit::bind_text(save_button, [draft = editor.draft, id = row.id] {
    // The draft is asked about this row's id, so a write for another account does not change this
    // button. A draft that is no longer alive counts as not saving.
    const bool saving = draft.is_alive() && logic::draft_saving(draft.get(), id);
    return std::string(saving ? logic::kSavingButton : logic::kSaveButton);
  });
  name_line->add(save_button);
  name_line->add(toolkit::grow_spacer());
  column->add(name_line);
  // Judges the text as it is typed, before anything is written. The line after it reports on the
  // write itself, so the two can have something to say independently.
  auto* refusal = components::live_refusal_line(
      column, [text = editor.name_text] { return app::accounts::account_name_refusal(text.get()); },
      app::theme::refusal_line_style);
  refusal->setObjectName(QStringLiteral("settings-account-name-refusal"));
  // Why the name typed was not stored, or that it waits for another program's hold.
  auto* written = components::live_refusal_line(
      column,
      [draft = editor.draft, id = row.id]() -> std::optional<std::string> {
        if (!draft.is_alive()) return std::nullopt;
        return logic::draft_line(draft.get(), id);
      },
      app::theme::refusal_line_style);
  written->setObjectName(QStringLiteral("settings-account-write-refusal"));

  auto* color_line = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s = logic::editor_line_style(12);
    s.width = app::theme::Length::percent(100);
    return s;
  });
  auto* swatches = toolkit::box(toolkit::Axis::Row, [] { return logic::editor_line_style(8); });
  // A row without a colour leaves this empty. An empty optional equals no tag, so no swatch is
  // then drawn as selected.
  const std::optional<core::TagColor> selected =
      row.color ? core::TagColor::parse(*row.color) : std::optional<core::TagColor>();
  for (const core::TagColor tag : core::TagColor::all()) {
    auto* swatch = new toolkit::View;
    swatch->setObjectName(QStringLiteral("settings-account-swatch-") + toolkit::text_of(tag.key()));
    // `on` is fixed when the swatch is built, so the mark moves with a rebuild of the list and not
    // with the click itself.
    toolkit::bind(swatch, [tag, on = selected == tag] { return logic::account_color_swatch_style(tag, on); });
    swatch->set_on_click([editor, id = row.id, tag, hook = in.on_display_edit] {
      logic::pick_account_color(editor, id, tag, hook);
      return toolkit::EventFlow::Stop;
    });
    swatches->add(swatch);
  }
  color_line->add(swatches);
  auto* automatic = toolkit::label(app::accounts::kAutoColorLabel, logic::small_chip_button_style);
  automatic->setObjectName(QStringLiteral("settings-account-auto-color"));
  automatic->set_on_click([editor, id = row.id, hook = in.on_display_edit] {
    logic::clear_account_color(editor, id, hook);
    return toolkit::EventFlow::Stop;
  });
  color_line->add(automatic);
  color_line->add(toolkit::grow_spacer());
  column->add(color_line);
  // Asked for once the input is in place, so typing can start at once. The editor is built anew
  // with the list, so this runs again after such a rebuild.
  toolkit::request_focus(input->editor());
  return column;
}

toolkit::View* column_chips(std::vector<app::components::SelectOption> options,
                            reactive::Signal<std::vector<std::string>> columns) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  host->set_layer(0, full);
  toolkit::dyn_child(host, [options = std::move(options), columns]() -> QWidget* {
    // The tracked read that rebuilds the chips; the building below is untracked, so nothing else
    // does.
    const std::vector<std::string> chosen = columns.get();
    return reactive::untrack([&] {
      auto* row = toolkit::box(toolkit::Axis::Flow, app::settings::chip_row_style);
      for (const app::components::SelectOption& option : options) {
        // The options decide which chips exist and in what order. An id in the list that matches
        // no option simply has no chip.
        const bool on = std::find(chosen.begin(), chosen.end(), option.value) != chosen.end();
        auto* chip = toolkit::label(option.label, [on] { return app::settings::chip_style(on); });
        chip->setObjectName(QStringLiteral("settings-column-chip-") + toolkit::text_of(option.value));
        // The callback holds the signal and the id but not `on`, so a click toggles the list as it
        // is at that moment.
        chip->set_on_click([columns, id = option.value] {
          app::settings::toggle_column(columns, id);
          return toolkit::EventFlow::Stop;
        });
        row->add(chip);
      }
      return row;
    });
  });
  return host;
}

toolkit::View* account_filter_select(reactive::Signal<std::string> value,
                                     const std::vector<app::settings::AccountListRow>& rows) {
  components::SelectSpec spec;
  // The choices are taken from the rows as they are at this call; an account added later appears
  // once the select is built again.
  spec.options = app::settings::account_filter_options(rows);
  spec.value = value;
  // The options are copied into the callback, because the spec that holds them is moved away below
  // while the trigger text is still worked out on later changes.
  spec.trigger_text = [options = spec.options, value] {
    return app::components::current_label(options, value.get()).label;
  };
  spec.min_width = 240;
  toolkit::View* select = components::select(std::move(spec));
  select->setObjectName(QStringLiteral("settings-account-filter"));
  app::theme::StyleRecord width;
  width.width = app::theme::Length::px(240);
  // min_width is only a lower bound. The extra layer fixes the width, so a long account name does
  // not widen the select.
  select->set_layer(1, width);
  return select;
}

}  // namespace vek::app::ui::settings
