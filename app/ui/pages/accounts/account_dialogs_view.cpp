/*
 * Builds the form that adds an account by hand and the dialog that changes how an account is
 * tracked, and puts both over the window as modal layers. Each layer is given a request signal, a
 * card style and a builder that turns the request into widgets. The form's values live in signals
 * made in the form's own scope, so its body can be torn down and built again as the card turns
 * narrow or wide. Window size reaches the form through signals: the width sets the card width,
 * which decides the stacking, and the height caps the card. Enter and the Add button share one
 * submit function.
 */
#include "app/ui/pages/accounts/account_dialogs_view.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/modal_frames_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

// An empty view that takes the free room in a row. Ahead of the tracking dialog's buttons it
// pushes them to the far end.
toolkit::View* grow_spacer() {
  auto* v = new toolkit::View;
  StyleRecord st;
  st.flex_grow = 1;
  v->set_layer(0, st);
  return v;
}

app::components::Action action(std::function<void()> f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

// A wrapped label that asks for the height of its lines at the width it was last given, so
// the boxes around it (which lay out by size hints) make room for every line.
class FittedLabel final : public toolkit::TextLabel {
 public:
  using TextLabel::TextLabel;
  // The width asked for stays the natural one, while the height is that of the lines at the width
  // last given. A text 400 wide that was given 200 asks for 400 by the height it needs at 200.
  // Before the first resize given_ is 0 and the natural width serves for both.
  QSize sizeHint() const override {
    const QSize natural = TextLabel::sizeHint();
    return {natural.width(), heightForWidth(given_ > 0 ? given_ : natural.width())};
  }
  // A minimum width of zero lets a layout make the label narrower than its text, and the minimum
  // height still holds room for the wrapped lines.
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    TextLabel::resizeEvent(event);
    const int width = event->size().width();
    if (width == given_) return;
    // sizeHint depends on given_, so the old height has to be read before given_ changes. The
    // layout is asked to run again only when the height differs; asking on each new width would
    // cause layout passes that change nothing.
    const int before = sizeHint().height();
    given_ = width;
    if (sizeHint().height() != before) updateGeometry();
  }

 private:
  int given_ = 0;
};

toolkit::TextLabel* wrapped(std::string_view text, std::function<StyleRecord()> style) {
  auto* l = new FittedLabel(text_of(text));
  toolkit::bind(l, std::move(style));
  return l;
}

// The form's text field: Enter submits, Escape closes.
ui::components::TextInput* field(state::Signal<std::string> text, std::string_view placeholder,
                                 const std::function<void()>& submit, const std::function<void()>& close) {
  // The key handler holds its own copies of submit and close, because the references passed in
  // need not outlive this call.
  auto* input =
      ui::components::form_field(text, text_of(placeholder), [submit, close](const keymap::KeyPress& press) {
        return app::accounts::account_form_key_handler(press, submit, close);
      });
  toolkit::bind(input, app::accounts::form_field_fit_style, 2);
  return input;
}

// stacked is a plain value fixed when the row is built: caption above the control when true,
// beside it when false. A switch between the two needs a new row, which is why the form rebuilds
// its body.
toolkit::View* form_row(std::string_view caption, QWidget* control, bool stacked) {
  auto* row = box(stacked ? toolkit::Axis::Column : toolkit::Axis::Row,
                  [stacked] { return app::accounts::form_row_style(stacked); });
  row->add(wrapped(caption, [stacked] { return app::accounts::form_caption_style(stacked); }));
  row->add(control);
  return row;
}

// The currency trigger: the chosen code's label, opening the searchable list of the 36.
toolkit::View* currency_trigger(state::Signal<std::string> currency) {
  auto* trigger = box(toolkit::Axis::Row, [] {
    // Starts from the shared select style, then fixes the width so that the trigger does not grow
    // or shrink with the chosen label.
    StyleRecord s = app::components::select_trigger_style(app::accounts::kFormSelectWidth, false);
    s.width = app::theme::Length::px(app::accounts::kFormSelectWidth);
    return s;
  });
  trigger->setObjectName(QStringLiteral("account-form-currency"));
  auto* text = new toolkit::TextLabel;
  // The label lets the mouse through, so a press on the text lands on the trigger, which has the
  // click handler. The caret does the same.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  trigger->scope().run([&] {
    toolkit::bind_text(text, [currency] { return app::accounts::currency_label(currency.get()); });
  });
  // The zero minimum and the shrink let a long currency label give way and end in an ellipsis
  // instead of pushing the caret out of the fixed width.
  toolkit::bind(text, [] {
    StyleRecord s = app::components::select_trigger_text_style();
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    s.min_width = app::theme::Length::px(0);
    s.flex_shrink = 1;
    return s;
  });
  trigger->add(text);
  auto* caret = new toolkit::TextLabel(QStringLiteral("\u25be"));
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(caret, [] { return app::components::select_caret_style(); });
  trigger->add(caret);

  // open belongs to the trigger's scope and ends with it. The shared opened below is a plain copy
  // of the same id, so the cleanup can read it without relying on a signal of the scope that is
  // ending.
  const auto open = trigger->scope().run([] { return reactive::create_signal(std::optional<uint64_t>()); });
  // The list goes with the form, which the mailbox may close while it is open.
  auto opened = std::make_shared<std::optional<toolkit::OverlayId>>();
  const auto choices =
      trigger->scope().run([] { return reactive::create_signal(app::accounts::currency_choices()); });
  QPointer<toolkit::View> guard(trigger);
  trigger->set_on_click([guard, currency, open, opened, choices] {
    if (!guard) return toolkit::EventFlow::Stop;
    ui::components::SearchSelectSpec spec;
    spec.options = choices;
    spec.value = currency;
    spec.placeholder = std::string(app::accounts::kCurrencySearchPlaceholder);
    spec.min_width = app::accounts::kCurrencyPopupWidth;
    // Running this in the trigger's scope ties the bindings made for the list to the trigger. The
    // id is copied out afterwards, once the call has had its chance to set it.
    guard->scope().run([&] { ui::components::open_search_select(guard, open, std::move(spec)); });
    *opened = open.get_untracked();
    return toolkit::EventFlow::Stop;
  });
  trigger->scope().run([&] {
    // Runs as the trigger's scope ends. That comes before the QWidget base is destroyed, so guard
    // can still lead to the window and its overlay host. If the list was never opened there is no
    // id, and nothing is removed.
    reactive::on_cleanup([guard, opened] {
      if (!*opened || !guard) return;
      if (auto* host = toolkit::OverlayHost::find(guard->window())) host->remove(**opened);
    });
  });
  return trigger;
}

// The eight swatches, then "Auto", which goes under them where the row has no room left
// (as it has not beside a 96 px caption in the 640 px card).
toolkit::View* color_choice(state::Signal<std::optional<std::string>> color) {
  auto* column = box(toolkit::Axis::Column, [] {
    StyleRecord s = app::accounts::swatch_row_style();
    s.align_items = app::theme::AlignItems::Start;
    return s;
  });
  auto* row = box(toolkit::Axis::Row, app::accounts::swatch_row_style);
  for (const core::TagColor tag : core::TagColor::all()) {
    auto* swatch = new toolkit::View;
    swatch->setObjectName(QStringLiteral("account-form-swatch-") + text_of(tag.key()));
    toolkit::bind(swatch, [color, tag] {
      // The colour is read inside the bound style, so a new choice restyles the swatch that loses
      // the mark as well as the one that gains it.
      return app::accounts::swatch_style(tag, app::accounts::swatch_chosen(color.get(), tag));
    });
    swatch->set_on_click([color, tag] { return app::accounts::pick_account_color(color, tag); });
    row->add(swatch);
  }
  auto* chip = new toolkit::TextLabel(text_of(app::accounts::kAutoColorLabel));
  // Auto is the absence of a colour: with none set the style gets true, and with one set it gets
  // false.
  toolkit::bind(chip, [color] { return app::accounts::auto_chip_style(!color.get().has_value()); });
  chip->set_on_click([color] { return app::accounts::clear_account_color(color); });
  column->add(row);
  column->add(chip);
  return column;
}

// Builds both sections for one layout. It can run several times during the life of a form, so it
// keeps no typed text of its own: the fields of a new body are given the same signals in f as
// those of the old one.
QWidget* form_body(const app::accounts::AccountFormFields& f, state::AccountFormRequest request, bool stacked,
                   const std::function<void()>& submit, const std::function<void()>& close) {
  auto* body = box(stacked ? toolkit::Axis::Column : toolkit::Axis::Row,
                   [stacked] { return app::accounts::form_body_style(stacked); });
  auto* identity =
      box(toolkit::Axis::Column, [stacked] { return app::accounts::identity_section_style(stacked); });
  identity->add(label(app::accounts::kIdentityHeading, app::accounts::form_section_heading_style));
  ui::components::TextInput* name = field(f.name, "Fidelity 401(k)", submit, close);
  name->setObjectName(QStringLiteral("account-form-name"));
  identity->add(form_row("Name", name, stacked));
  ui::components::TextInput* institution = field(f.institution, "Fidelity", submit, close);
  institution->setObjectName(QStringLiteral("account-form-institution"));
  identity->add(form_row("Institution", institution, stacked));
  ui::components::SelectSpec type;
  type.options = app::accounts::account_type_choices();
  type.value = f.type_key;
  type.trigger_text = [key = f.type_key] { return app::accounts::account_type_label(key.get()); };
  type.min_width = app::accounts::kFormSelectWidth;
  toolkit::View* type_select = ui::components::select(std::move(type));
  type_select->setObjectName(QStringLiteral("account-form-type"));
  // Gives the type select the same fixed width as the currency trigger, so the two controls line
  // up.
  StyleRecord select_width;
  select_width.width = app::theme::Length::px(app::accounts::kFormSelectWidth);
  type_select->set_layer(1, select_width);
  identity->add(form_row("Type", type_select, stacked));
  identity->add(form_row("Currency", currency_trigger(f.currency), stacked));
  identity->add(form_row("Color", color_choice(f.color), stacked));

  // "Type name" is there only while the type is "custom"; its text lives in the form.
  auto* custom_host = new toolkit::View(toolkit::Axis::Column);
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  custom_host->set_layer(0, full);
  // Turns the type key into a yes or no that is set only when it changes. Going from one stock
  // type to another leaves it false, so the row below is not rebuilt.
  const auto custom = custom_host->scope().run([&] {
    auto flag = reactive::create_signal(false);
    app::accounts::custom_choice_flag_updater(f.type_key, [flag](bool on) {
      if (flag.get_untracked() != on) flag.set(on);
    });
    return flag;
  });
  // Only custom is tracked here. The row is built untracked, so a signal read while building it,
  // such as the typed type name, cannot make the row rebuild under the person typing. A null
  // result leaves the host empty.
  toolkit::dyn_child(custom_host, [custom, f, submit, close, stacked]() -> QWidget* {
    if (!custom.get()) return nullptr;
    return reactive::untrack([&] {
      auto* input = field(f.custom_type, "HSA, pension, private", submit, close);
      input->setObjectName(QStringLiteral("account-form-type-name"));
      return form_row("Type name", input, stacked);
    });
  });
  identity->add(custom_host);

  auto* number = box(toolkit::Axis::Column, [] {
    // Takes the tight row style but stretches its children, so the field fills the column. The
    // zero minimum width lets the column narrow and the note under the field wrap.
    StyleRecord s = app::accounts::form_tight_row_style();
    s.align_items = app::theme::AlignItems::Stretch;
    s.flex_grow = 1;
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  ui::components::TextInput* number_field = field(f.account_number, "Optional", submit, close);
  number_field->setObjectName(QStringLiteral("account-form-number"));
  number->add(number_field);
  number->add(wrapped(app::accounts::kAccountNumberNote, app::accounts::form_hint_style));
  identity->add(form_row("Account number", number, stacked));
  body->add(identity);

  auto* tracking =
      box(toolkit::Axis::Column, [stacked] { return app::accounts::tracking_section_style(stacked); });
  tracking->add(label(app::accounts::kTrackingSection, app::accounts::form_section_heading_style));
  tracking->add(tracking_option_card(f.tracking, app::accounts::ledger_option()));
  tracking->add(tracking_option_card(f.tracking, app::accounts::snapshot_option()));
  // Only a form opened from onboarding gets the extra hint; other requests end the section with
  // the two cards.
  if (request == state::AccountFormRequest::Onboarding)
    tracking->add(wrapped(app::accounts::kOnboardingHint, app::accounts::form_hint_style));
  body->add(tracking);
  return body;
}

// Keeps the window's height in a signal; lives as long as the window.
class WindowHeight final : public QObject {
 public:
  WindowHeight(QWidget* window, state::Signal<double> height) : QObject(window), height_(std::move(height)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // This filter lives as long as the window, but the signal belongs to the scope it was made in,
    // which may end sooner, so it is checked before use.
    if (event->type() == QEvent::Resize && height_.is_alive()) {
      const double h = static_cast<QWidget*>(watched)->height();
      // A resize that changes only the width also arrives here. Going from 900 by 700 to 1000 by
      // 700 finds 700 already stored and wakes nothing that depends on the height.
      if (height_.get_untracked() != h) height_.set(h);
    }
    return false;
  }

 private:
  state::Signal<double> height_;
};
}  // namespace

// One card of a pair that shares the choice signal, where true stands for snapshot and false for
// ledger. A card is drawn as chosen when the signal equals its own mode: with choice true, a
// ledger card compares true with false and stays plain, while a snapshot card compares true with
// true and is marked. A click passes the card's mode on, and both cards restyle from the signal.
QWidget* tracking_option_card(state::Signal<bool> choice, const app::accounts::TrackingOption& option) {
  const bool mode = option.snapshot;
  auto* card = box(toolkit::Axis::Row,
                   [choice, mode] { return app::accounts::tracking_card_style(choice.get() == mode); });
  card->setObjectName(mode ? QStringLiteral("tracking-card-snapshot")
                           : QStringLiteral("tracking-card-ledger"));
  auto* dot = new toolkit::View;
  toolkit::bind(dot, [choice, mode] { return app::accounts::tracking_radio_style(choice.get() == mode); });
  card->add(dot);
  auto* text = box(toolkit::Axis::Column, app::accounts::tracking_card_text_style);
  text->add(label(option.title, app::theme::body_emphasis_primary_style));
  text->add(wrapped(option.description, app::accounts::editor_subtitle_style));
  auto* lines = box(toolkit::Axis::Column, app::accounts::tracking_card_lines_style);
  for (const std::string_view line : option.lines) lines->add(wrapped(line, app::accounts::form_hint_style));
  text->add(lines);
  card->add(text);
  card->set_on_click([choice, mode] { return app::accounts::select_tracking_mode(choice, mode); });
  return card;
}

QWidget* account_form(const AccountFormInputs& in) {
  auto* form = new toolkit::View(toolkit::Axis::Column);
  form->setObjectName(QStringLiteral("account-form"));
  toolkit::bind(form, app::accounts::form_column_style);
  // Made in the form's scope rather than the body's, so the fields outlast each rebuild of the
  // body and end with the form.
  const app::accounts::AccountFormFields f = form->scope().run(
      [&] { return app::accounts::make_account_form_fields(in.request, in.base_currency); });
  // Captures copies, since in is only a reference for the length of this call. Enter in a field
  // calls this directly, while the Add button calls it through its click handler.
  const std::function<void()> submit = [f, create = in.create, write_error = in.write_error,
                                        pending = in.pending] {
    app::accounts::submit_account_form(f, create, write_error, pending);
  };
  const std::function<void()> close = [open = in.open] { app::accounts::close_account_form(open); };
  // A quit adds the account typed as Add would, or waits while Add refuses it.
  toolkit::keep_typed_at_quit(form,
                              app::accounts::account_form_at_quit(f, in.create, in.write_error, in.pending));

  form->add(label(app::accounts::kFormTitle, app::accounts::editor_title_style));

  // The two sections, side by side in a wide card and stacked in a narrow one; what was
  // typed lives in the form's fields, so a rebuild keeps it.
  auto* body_host = new toolkit::View(toolkit::Axis::Column);
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  body_host->set_layer(0, full);
  const auto stacked = form->scope().run([&] { return reactive::create_signal(false); });
  // Reduces the card's width to the one bool that the body and the buttons follow, instead of
  // having them follow the width itself. If the width signal has ended, the answer is false, the
  // side by side layout.
  toolkit::derive<bool>(form, stacked, [width = in.card_width] {
    return width.is_alive() && app::accounts::form_stacked(width.get());
  });
  // Shared rather than local, so the flag outlasts a rebuild. The first build finds false, sets it
  // and asks for focus on Name; a later build, when the window is dragged across the stacking
  // width, leaves the focus request out.
  auto focused = std::make_shared<bool>(false);
  toolkit::dyn_child(body_host, [stacked, f, submit, close, request = in.request, focused]() -> QWidget* {
    // Read outside untrack on purpose: this is the one signal that should rebuild the body.
    // Without untrack around the rest, a field's signal read during the build could rebuild the
    // form while someone types.
    const bool narrow = stacked.get();
    return reactive::untrack([&] {
      QWidget* built = form_body(f, request, narrow, submit, close);
      // Name takes the focus when the form opens, so the name can be typed at once.
      if (!*focused) {
        *focused = true;
        // Looks the field up by the object name that form_body gives it. The two strings must stay
        // equal, or no focus is requested.
        if (auto* name = built->findChild<ui::components::TextInput*>("account-form-name"))
          ui::toolkit::request_focus(name->editor());
      }
      return built;
    });
  });
  // Only the body scrolls; the title above and the footer below stay in place when the card is too
  // short.
  form->add(ui::toolkit::fitting_scroll_area(body_host));

  auto* footer = box(toolkit::Axis::Row, app::accounts::form_footer_style);
  auto* error = new toolkit::TextLabel;
  error->setObjectName(QStringLiteral("account-form-error"));
  toolkit::bind(error, app::accounts::form_error_style);
  form->scope().run([&] {
    // Joins the form's own error and the failed write's error into one optional text. The label's
    // text and its visibility both read it, so they change together, and the empty string only
    // stands in while the label is hidden.
    const auto text = [own = f.error, write = in.write_error] {
      return app::accounts::form_error_text(own.get(), write.get());
    };
    toolkit::bind_text(error, [text] { return text().value_or(std::string()); });
    toolkit::show_when(error, [text] { return text().has_value(); });
  });
  footer->add(error);
  // The buttons take their small size in a stacked form, so both fit in the narrowest card.
  auto* buttons = new toolkit::View(toolkit::Axis::Row);
  // A button's size is a plain value in its spec, so a change of stacking builds the pair again.
  // Label and disabled state are functions instead, and follow their signals without a rebuild.
  toolkit::dyn_child(
      buttons, [stacked, close, submit, name_text = f.name, pending = in.pending]() -> QWidget* {
        const app::components::ButtonSize size =
            stacked.get() ? app::components::ButtonSize::Small : app::components::ButtonSize::Medium;
        return reactive::untrack([&] {
          auto* row = new toolkit::View(toolkit::Axis::Row);
          ui::components::ButtonSpec cancel;
          cancel.label = std::string("Cancel");
          cancel.variant = app::components::ButtonVariant::Secondary;
          cancel.size = size;
          cancel.on_click = action(close);
          toolkit::View* cancel_button = ui::components::button(std::move(cancel));
          // The row has no style of its own, so the space between the buttons is laid on Cancel.
          cancel_button->set_layer(2, app::accounts::form_footer_gap_style());
          row->add(cancel_button);
          ui::components::ButtonSpec add;
          // A pending signal that has ended counts as not waiting. While it holds a value, the
          // label is the waiting one and the button is disabled, whatever the name says.
          const auto waiting = [pending] { return pending.is_alive() && pending.get().has_value(); };
          add.label = std::make_shared<const std::function<std::string()>>(
              [waiting] { return std::string(app::accounts::add_account_label(waiting())); });
          add.size = size;
          add.on_click = action(submit);
          add.disabled = std::make_shared<const std::function<bool()>>([name_text, waiting] {
            return waiting() || app::accounts::account_name_blank(name_text.get());
          });
          // The reason is worked out from the name as it stands when the tooltip asks, without
          // subscribing to it.
          row->add(ui::components::reason_tooltip(ui::components::button(std::move(add)), [name_text] {
            return app::accounts::add_account_refusal(name_text.get_untracked());
          }));
          return static_cast<QWidget*>(row);
        });
      });
  footer->add(buttons);
  form->add(footer);

  return form;
}

// Builds the dialog for one request. The choice starts at the account's present mode and lives in
// the dialog's scope, so cancelling drops it and only a confirm passes it on.
QWidget* tracking_dialog(const state::TrackingDialogRequest& request,
                         state::Signal<std::optional<state::TrackingDialogRequest>> open,
                         const app::accounts::ChangeTracking& change) {
  auto* column = box(toolkit::Axis::Column, app::accounts::tracking_dialog_column_style);
  column->setObjectName(QStringLiteral("tracking-dialog"));
  const auto choice = column->scope().run([&] { return reactive::create_signal(request.snapshot); });
  const bool has_transactions = request.transaction_count != 0;
  column->add(label(app::accounts::tracking_dialog_title(request), [] {
    StyleRecord s = app::accounts::editor_title_style();
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    s.min_width = app::theme::Length::px(0);
    return s;
  }));
  column->add(tracking_option_card(choice, app::accounts::ledger_option()));
  // The wrapper lets the snapshot option look different for an account that has transactions,
  // while the card itself stays the one the form uses.
  auto* wrapper = box(toolkit::Axis::Column, [has_transactions] {
    return app::accounts::snapshot_option_wrapper_style(has_transactions);
  });
  wrapper->add(tracking_option_card(choice, app::accounts::snapshot_option()));
  column->add(wrapper);
  // Worked out once from the request, so the message and its warning style do not change as the
  // cards are clicked.
  const app::accounts::TrackingMessage message = app::accounts::tracking_message(request);
  column->add(wrapped(message.text, message.warning ? app::accounts::tracking_warning_style
                                                    : app::accounts::editor_subtitle_style));

  auto* buttons = box(toolkit::Axis::Row, app::accounts::dialog_button_row_style);
  buttons->add(grow_spacer());
  ui::components::ButtonSpec cancel;
  cancel.label = std::string(app::accounts::kTrackingCancelLabel);
  cancel.variant = app::components::ButtonVariant::Secondary;
  cancel.on_click = action([open] { app::accounts::cancel_tracking_change(open); });
  buttons->add(ui::components::button(std::move(cancel)));
  ui::components::ButtonSpec confirm;
  confirm.label = std::string(app::accounts::kChangeTrackingButton);
  // A click needs the choice only as it is at that moment, so it is read untracked. The disabled
  // test below reads it tracked, because the button has to change as soon as another card is
  // picked.
  confirm.on_click = action([request, choice, open, change] {
    app::accounts::confirm_tracking_change(request, choice.get_untracked(), open, change);
  });
  confirm.disabled =
      std::make_shared<const std::function<bool()>>([choice, current = request.snapshot, has_transactions] {
        return app::accounts::tracking_change_blocked(choice.get(), current, has_transactions);
      });
  buttons->add(ui::components::button(std::move(confirm)));
  column->add(buttons);
  return column;
}

// Call this with a reactive scope current: the signals and the effect made here belong to it,
// while the height watch belongs to the window.
void account_modals(QWidget* window, const state::AppState& s, state::Signal<double> window_width) {
  const auto form_request = s.flows.account_form_request;
  const auto write_error = s.flows.account_form_error;
  const auto base = s.portfolio.base_currency;
  // The card's width follows the window's.
  const auto card_width =
      reactive::create_signal(app::accounts::form_card_width(window_width.get_untracked()));
  // Window widths that give the same card width leave the signal alone, so the card is not
  // restyled and the stacking is not worked out again.
  reactive::create_effect([window_width, card_width] {
    const double w = app::accounts::form_card_width(window_width.get());
    if (card_width.get_untracked() != w) card_width.set(w);
  });
  // Starts from the present height, since the watch reports only resizes that come later.
  const auto window_height = reactive::create_signal(static_cast<double>(window->height()));
  new WindowHeight(window, window_height);
  // The style function reads both size signals, so an open card follows the window. The base
  // currency is read untracked when the form is built: a later change of it does not rebuild a
  // form that someone is filling in.
  toolkit::View* form_layer = ui::frame::modal_frame<state::AccountFormRequest>(
      window, form_request,
      [card_width, window_height] {
        StyleRecord card = app::components::modal_card_style(card_width.get());
        card.max_height = app::theme::Length::px(app::accounts::form_card_max_height(window_height.get()));
        return card;
      },
      [form_request, write_error, pending = s.flows.account_form_pending, base, card_width,
       shared = s.shared](state::AccountFormRequest request) {
        return account_form({request, form_request, shared->callbacks.jobs.accounts.create_manual_account,
                             write_error, pending, base.get_untracked(), card_width});
      });
  form_layer->setObjectName(QStringLiteral("account-form-backdrop"));
  // Runs in the layer's scope, not the form's, because the form is built per request and its scope
  // ends with it, whereas this has to act on the closing itself.
  form_layer->scope().run([&] {
    app::accounts::clear_write_error_on_close(form_request, write_error, s.flows.account_form_pending);
  });

  const auto tracking_request = s.flows.tracking_dialog_request;
  // Unlike the form's card, this one has a fixed width and reads no window size.
  toolkit::View* dialog_layer = ui::frame::modal_frame<state::TrackingDialogRequest>(
      window, tracking_request,
      [] { return app::components::modal_card_style(app::accounts::kTrackingDialogWidth); },
      [tracking_request, shared = s.shared](const state::TrackingDialogRequest& request) {
        return tracking_dialog(request, tracking_request,
                               shared->callbacks.jobs.accounts.set_account_tracking);
      });
  dialog_layer->setObjectName(QStringLiteral("tracking-dialog-backdrop"));
}

}  // namespace vek::app::ui::accounts
