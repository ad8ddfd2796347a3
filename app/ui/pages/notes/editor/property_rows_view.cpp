/*
 * Provides the building blocks of the note's property fields: captioned and icon-led rows, a date
 * input with a calendar popover, and the web-address entry with its opener. Values stay in signals
 * handed in by the caller, so a field can be torn down and rebuilt without losing its text. The
 * address parts cooperate through UrlEntry: the opener flips the open flag, the entry row takes
 * the focus and adds or closes, and a key that closes it sends the focus back to the opener.
 */
#include "app/ui/pages/notes/editor/property_rows_view.h"

#include <QPointer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/logic/pages/notes/link_styles.h"
#include "app/logic/pages/notes/note_handlers.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/pages/notes/date_field_calendar_view.h"
#include "app/ui/pages/notes/editor/anchor_watch.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
constexpr double kCalendarWidth = 224;

// Must be called inside a scope's run, since the signals belong to the scope that is current. The
// empty id means that no popover is shown yet.
app::components::AnchorTrack new_track() {
  return {reactive::create_signal(app::components::PopoverPoint{}),
          reactive::create_signal(app::components::PopoverSize{}),
          reactive::create_signal(std::optional<uint64_t>())};
}
}  // namespace

toolkit::View* labeled_field(std::string_view caption, QWidget* value) {
  auto* field = toolkit::box(toolkit::Axis::Column, logic::labeled_field_style);
  field->add(toolkit::label(caption, app::theme::small_secondary_text_style));
  field->add(value);
  return field;
}

// The SVG bytes are copied into the QByteArray, so the icon view need only stay valid during the
// call. The value sits in a holder, which leaves the widget's own style untouched by the row's.
toolkit::View* property_row(std::string_view icon_svg, std::string_view name, QWidget* value) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::property_row_style);
  auto* names = toolkit::box(toolkit::Axis::Row, logic::property_name_column_style);
  auto* icon = new toolkit::SvgIcon(QByteArray(icon_svg.data(), static_cast<qsizetype>(icon_svg.size())));
  toolkit::bind(icon, logic::property_icon_style);
  names->add(icon);
  names->add(toolkit::label(name, app::theme::caption_secondary_style));
  row->add(names);
  auto* holder = toolkit::box(toolkit::Axis::Row, logic::property_value_style);
  holder->add(value);
  row->add(holder);
  return row;
}

// The typed input and the calendar share one text signal, so neither keeps a date of its own that
// would have to be synchronised.
toolkit::View* date_field(reactive::Signal<std::string> text, std::function<void()> on_escape) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::date_field_style);
  auto* input = components::text_input(text);
  input->setObjectName(QStringLiteral("note-date-input"));
  toolkit::bind(input, logic::date_input_style, 1);
  input->set_on_key([escape = logic::escape_runs(std::move(on_escape))](const QKeyEvent& e) {
    return escape(toolkit::to_key_press(e));
  });
  row->add(input);

  components::IconButtonSpec spec;
  spec.icon = components::SvgSource{std::string(app::components::calendar_icon_svg())};
  spec.icon_size = 14;
  spec.button_size = 28;
  auto* button = components::icon_button(std::move(spec));
  button->setObjectName(QStringLiteral("note-date-calendar"));
  row->add(button);

  app::components::AnchorTrack track;
  row->scope().run([&] { track = new_track(); });
  // Given no opening callbacks, unlike the link button's watch: no flag asks for the calendar, the
  // click handler below opens it.
  auto* watch = new AnchorWatch(button, track);
  QPointer<AnchorWatch> watch_guard(watch);
  row->scope().run([&] {
    // The row can vanish while its calendar is up, for example when the range is switched off with
    // the end date's calendar showing, so the popover is closed along with the row's scope.
    reactive::on_cleanup([watch_guard] {
      if (watch_guard) watch_guard->close_shown();
    });
  });
  QPointer<toolkit::View> guard(button);
  button->set_on_click([guard, track, text] {
    if (!guard) return EventFlow::Stop;
    components::AnchoredPopoverSpec popover;
    popover.width = kCalendarWidth;
    // Called to build the calendar after date_field has returned, hence the signal is captured by
    // value.
    popover.content = [text](std::function<void()> close) {
      return date_field_calendar(text, std::move(close));
    };
    components::toggle_anchored_popover(guard, track.open, std::move(popover));
    return EventFlow::Stop;
  });
  return row;
}

// Rebuilds on the flag alone; the date field is made untracked so that typing in it does not
// replace it. Switching off leaves an empty view, and the text signal keeps its value for the next
// time.
toolkit::View* end_date_property(reactive::Signal<bool> has_end, reactive::Signal<std::string> text,
                                 std::function<void()> on_escape) {
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  toolkit::dyn_child(slot, [has_end, text, on_escape]() -> QWidget* {
    if (!has_end.try_get().value_or(false)) return new toolkit::View;
    return reactive::untrack([&] { return labeled_field("End date", date_field(text, on_escape)); });
  });
  return slot;
}

toolkit::View* url_opener(reactive::Signal<bool> open, std::function<app::theme::StyleRecord()> style) {
  auto* url = toolkit::label("+ URL", std::move(style));
  url->setObjectName(QStringLiteral("note-add-url"));
  url->set_on_click([open] {
    app::components::toggle_flag(open);
    return EventFlow::Stop;
  });
  return url;
}

toolkit::View* url_entry_row(UrlEntry entry) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::url_entry_row_style);
  row->setObjectName(QStringLiteral("note-url-entry"));
  auto* input = components::text_input(entry.text);
  input->setObjectName(QStringLiteral("note-url-input"));
  input->set_placeholder(QStringLiteral("https://\u2026 or a bare domain"));
  toolkit::bind(input, logic::url_input_style, 1);
  // Run by both the Enter key and the "Add" label. The handlers outlive this call, so they hold a
  // copy of the entry.
  const auto add_url = [entry] {
    logic::add_url_attachment(
        logic::AttachmentEdit{std::string(), entry.attachments, entry.error, entry.text, entry.open});
  };
  // Closed by a key, the keys go on from "+ URL"; a refused address keeps the entry open.
  const auto back_to_opener = [entry] {
    // Reads the flag as the key handler left it: still open means the focus stays in the input.
    // The opener may also be absent or hidden, and then the focus is not moved.
    if (!entry.open.try_get().value_or(false) && entry.opener && entry.opener->isVisible())
      toolkit::focus_control(entry.opener, Qt::OtherFocusReason);
  };
  // The closing handler sees each key first, and the adding one gets what it lets through. The
  // focus step has to come last because it depends on the flag they may have cleared: an Enter
  // whose address is refused is consumed, yet the flag is still set and the writer stays in the
  // input.
  input->set_on_key([closes = logic::escape_clears_flag(entry.open),
                     adds = logic::escape_enter_keys({}, add_url), back_to_opener](const QKeyEvent& e) {
    const keymap::KeyPress press = toolkit::to_key_press(e);
    EventFlow flow = closes(press);
    if (flow == EventFlow::Continue) flow = adds(press);
    if (flow == EventFlow::Stop) back_to_opener();
    return flow;
  });
  // Tied to the flag rather than to construction, because in the full panel this row already
  // exists while the entry is closed. Running it in the input's scope ends it with the input.
  input->scope().run([&] { toolkit::focus_when_opened(input->editor(), entry.open); });
  row->add(input);
  auto* add = toolkit::label("Add", logic::add_file_button_style);
  add->setObjectName(QStringLiteral("note-url-add"));
  // A click adds just as Enter does but skips the return of focus, which belongs to the keyboard
  // path.
  add->set_on_click([add_url] {
    add_url();
    return EventFlow::Stop;
  });
  row->add(add);
  return row;
}

// Unlike the full panel, which restyles a permanent row, this builds the row when the flag turns
// on and drops it when it turns off. An unfinished address outlasts that because it lives in the
// entry's text signal.
toolkit::View* url_entry_slot(UrlEntry entry) {
  auto* slot = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  toolkit::dyn_child(slot, [entry]() -> QWidget* {
    if (!entry.open.try_get().value_or(false)) return new toolkit::View;
    return reactive::untrack([&] { return url_entry_row(entry); });
  });
  return slot;
}

}  // namespace vek::app::ui::notes
