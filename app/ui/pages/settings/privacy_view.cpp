/*
 * Builds the privacy page and the content of its reset dialog. The encryption label and
 * explanation follow one status signal, and a switch appears if the inputs carry a handler for it.
 * The reset button does no more than set the open signal; the dialog host gets that signal and a
 * function that builds the content over the same reset state. Inside the dialog, the typed word
 * and the in-progress flag together decide whether the confirm button can be pressed.
 */
#include "app/ui/pages/settings/privacy_view.h"

#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/dialog_host.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

toolkit::View* privacy_heading(std::string_view text, T colour) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  box->add(customize::section_heading(toolkit::text_of(text), colour));
  return box;
}

// A wrapped note whose text follows `text`.
frame::WrappedLabel* bound_note(std::function<std::string()> text, std::function<StyleRecord()> style) {
  // The empty text is a mere start: the binding on the next line supplies the real one and keeps
  // it current.
  auto* l = wrapped("", std::move(style));
  toolkit::bind_text(l, std::move(text));
  return l;
}

toolkit::View* encryption_row(const PrivacyInputs& in) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->setObjectName(QStringLiteral("settings-encryption-row"));
  row->add(toolkit::label(logic::kEncryptionRowLabel, logic::row_label_style));
  auto* status = toolkit::label("", app::theme::body_secondary_style);
  status->setObjectName(QStringLiteral("settings-encryption-status"));
  // Captures the signal, not its present value, so a change of status rewrites the label in place.
  toolkit::bind_text(status,
                     [s = in.status] { return std::string(logic::encryption_status_label(s.get())); });
  row->add(status);
  row->add(toolkit::grow_spacer());
  // The switch needs a handler to pass its changes to. Without one the row shows the status alone,
  // and an empty view takes the switch's place so that the row keeps the same number of children.
  if (in.toggle) {
    // The switch edits the saved setting while the label reads the status, so the two may disagree
    // until the saved setting takes effect.
    auto* control = components::toggle_switch(in.saved_switch);
    control->setObjectName(QStringLiteral("settings-encryption-switch"));
    row->add(control);
    // Joins the switch's signal to the handler; without it a flip would change the signal and go
    // no further.
    logic::install_encryption_relay(in.saved_switch, in.toggle);
  } else {
    row->add(new toolkit::View);
  }
  return row;
}
}  // namespace

// The section needs nothing from the context but its privacy inputs. Its controls do not go
// through the draft, unlike those of the other settings pages.
toolkit::View* privacy_section(const app::settings::SettingsContext& ctx) {
  return privacy_section(ctx.privacy);
}

toolkit::View* privacy_section(const PrivacyInputs& in) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-privacy"));
  page->scope().run([&] {
    page->add(privacy_heading(logic::kEncryptionHeading, T::TextPrimary));
    page->add(encryption_row(in));
    auto* explanation = bound_note([s = in.status] { return logic::encryption_description(s.get()); },
                                   logic::encryption_note_style);
    explanation->setObjectName(QStringLiteral("settings-encryption-explanation"));
    page->add(explanation);
    page->add(wrapped(logic::kTelemetryNote, logic::telemetry_note_style));
    page->add(privacy_heading(logic::kDangerZoneHeading, T::TextNegative));
    page->add(wrapped(logic::kDangerZoneNote, logic::danger_note_style));
    // Opening the dialog is the whole effect of this click; the reset itself starts from the
    // confirm button inside.
    auto* reset = labelled_button(logic::kResetButton, components::ButtonVariant::Danger,
                                  action([open = in.reset.open] { open.set(true); }));
    reset->setObjectName(QStringLiteral("settings-reset-all-data"));
    page->add(leading(reset));

    components::DialogSpec dialog;
    dialog.open = in.reset.open;
    dialog.width = 420;
    dialog.object_name = QStringLiteral("settings-reset-dialog");
    // A function rather than a ready widget: each call builds a fresh column over the same
    // signals. The typed word lives in the reset state, so it does not vanish with the widgets.
    dialog.content = [reset = in.reset] { return reset_all_data_dialog(reset); };
    // Dismissing the dialog takes the same path as its Cancel button, so cleanup belongs in that
    // one function.
    dialog.on_dismiss = [reset = in.reset] { logic::reset_dialog_cancel(reset); };
    components::dialog_host(page, std::move(dialog));
  });
  return page;
}

// The state arrives by reference, but the closures below copy it, since they run after this
// function has returned.
toolkit::View* reset_all_data_dialog(const ResetAllDataState& reset) {
  namespace logic = app::settings;
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  column->setObjectName(QStringLiteral("settings-reset"));
  column->add(toolkit::label(logic::kResetTitle, logic::reset_title_style));
  column->add(wrapped(logic::kResetText, logic::reset_text_style));
  column->add(toolkit::label(logic::kResetPrompt, logic::reset_prompt_style));
  components::TextInput* field = components::text_input(reset.confirm_text);
  field->setObjectName(QStringLiteral("settings-reset-word"));
  toolkit::bind(field, logic::reset_field_style, 1);
  // The text is drawn by an inner editor, so the one style function is given to both the field and
  // the editor; styling just one would let them drift apart.
  components::style_editor(field, logic::reset_field_style);
  column->add(field);
  auto* buttons = toolkit::box(toolkit::Axis::Row, logic::reset_buttons_style);
  auto* cancel = labelled_button(logic::kResetCancel, components::ButtonVariant::Secondary,
                                 action([reset] { logic::reset_dialog_cancel(reset); }));
  cancel->setObjectName(QStringLiteral("settings-reset-cancel"));
  buttons->add(cancel);
  components::ButtonSpec confirm;
  // Reads the in-progress flag, so the label changes while a reset runs, without a new button.
  confirm.label = std::make_shared<const std::function<std::string()>>(
      [running = reset.in_progress] { return std::string(logic::reset_confirm_label(running.get())); });
  confirm.variant = components::ButtonVariant::Danger;
  // Both signals are read on each evaluation, as they are plain arguments and nothing is
  // short-circuited. A change to the typed word or to the in-progress flag therefore re-evaluates
  // the button.
  confirm.disabled = std::make_shared<const std::function<bool()>>(
      [reset] { return logic::reset_confirm_disabled(reset.confirm_text.get(), reset.in_progress.get()); });
  confirm.on_click = action([reset] { logic::reset_confirm_click(reset); });
  auto* confirm_button = components::button(std::move(confirm));
  confirm_button->setObjectName(QStringLiteral("settings-reset-confirm"));
  buttons->add(confirm_button);
  column->add(buttons);
  // Asked for once the field is in the column, and aimed at the inner editor that receives the
  // keys, so the word can be typed straight away.
  toolkit::request_focus(field->editor());
  return column;
}

}  // namespace vek::app::ui::settings
