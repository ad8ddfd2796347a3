/*
 * Builds the row of two date fields with their calendar buttons, an arrow and the span text. Each
 * field works on a DateInput, which carries its text and refusal signals; key presses and focus
 * changes are handed to the date_range_inputs functions, which preview, apply or refuse the text.
 * A text sync ties both fields to the range signal, so a range set elsewhere shows up in them.
 * Effects in the field's scope open, close and clear the refusal's reason.
 */
#include "app/ui/pages/chart/date_range_row_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::chart {

namespace {
namespace dri = app::date_range_inputs;

// The field's focus: gaining it starts editing, losing it commits.
class FocusCommit final : public QObject {
 public:
  // The editor is the parent, so the filter is deleted with it and needs no other owner.
  FocusCommit(QWidget* editor, dri::DateInput input) : QObject(editor), input_(std::move(input)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool in = event->type() == QEvent::FocusIn;
    // Focus can also leave while the widgets are being torn down, when the input's signals may
    // already be gone; the check keeps such an event from touching them.
    if ((in || event->type() == QEvent::FocusOut) && input_.text.is_alive())
      dri::date_input_focus(input_, in);
    // The base filter returns false, so the editor still gets its focus event and draws its cursor
    // as usual.
    return QObject::eventFilter(watched, event);
  }

 private:
  dri::DateInput input_;
};

QWidget* date_input(const dri::DateInput& input) {
  auto* field = components::text_input(input.text);
  field->setObjectName(input.bound == dri::RangeBound::Start ? QStringLiteral("range-start-field")
                                                             : QStringLiteral("range-end-field"));
  toolkit::bind(
      field, [refusal = input.refusal] { return dri::date_input_style(refusal.get().has_value()); }, 1);
  // Installed in the field's scope, so the preview effect ends with the field.
  field->scope().run([&] { dri::install_preview_effect(input); });
  field->set_on_key([input](const QKeyEvent& e) {
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both commit.
    return dri::date_input_key(input, e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter);
  });
  new FocusCommit(field->editor(), input);
  // The reason opens over the field itself: the row is centred, so a line beside it would
  // move the fields from under the pointer.
  QPointer<toolkit::TooltipController> tip = new toolkit::TooltipController(
      field,
      [refusal = input.refusal]() -> QWidget* {
        // A null widget means there is nothing to show: the signal is gone or the text has not
        // been refused.
        if (!refusal.is_alive()) return nullptr;
        const std::optional<std::string> why = refusal.get_untracked();
        return why ? components::hint_tooltip_label(*why) : nullptr;
      },
      toolkit::kTooltipDelay, false);
  field->scope().run([&] {
    // Opened while the person types in the field (Enter); a refusal on leaving it shows as
    // the border, and its reason under the resting pointer, never over another page.
    QPointer<QLineEdit> editor = field->editor();
    // The refusal is the one signal tracked here; opening and closing run untracked so that
    // nothing they read can run the effect again.
    reactive::create_effect([refusal = input.refusal, tip, editor] {
      const bool refused = refusal.get().has_value();
      if (!tip) return;
      reactive::untrack([&] {
        if (!refused) {
          // Enter on an unreadable text leaves the focus in the field, so the reason opens at
          // once. Leaving with Tab sets the refusal when the focus has gone, so nothing opens by
          // itself.
          tip->close();
        } else if (editor && editor->hasFocus() && editor->isVisible()) {
          tip->open();
        }
      });
    });
    // An edit of the text clears the refusal: it was for a text no longer there.
    reactive::create_effect(
        [text = input.text, refusal = input.refusal, first = std::make_shared<bool>(true)] {
          text.track();
          // The first run comes from creating the effect, not from an edit, so it just subscribes
          // to the text. The flag is behind a shared_ptr so that copies of the closure share it.
          if (std::exchange(*first, false)) return;
          reactive::untrack([&] {
            // Written only when there is a refusal, so ordinary typing does not notify its
            // readers.
            if (refusal.get_untracked()) refusal.set(std::nullopt);
          });
        });
  });
  return field;
}
}  // namespace

QWidget* date_field(reactive::Signal<state::CalendarTarget> target, app::date_range_inputs::RangeBound bound,
                    app::date_range_inputs::CalendarFirstDay first) {
  namespace dri = app::date_range_inputs;
  auto* b = toolkit::box(toolkit::Axis::Row, app::chart_shell::square_28_button_style);
  b->setObjectName(bound == dri::RangeBound::Start ? QStringLiteral("range-start-calendar")
                                                   : QStringLiteral("range-end-calendar"));
  const std::string_view svg = app::components::calendar_icon_svg();
  // The size is passed along because a string_view need not end in a zero byte.
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(icon, dri::calendar_button_icon_style);
  b->add(icon);
  b->set_on_click([target, bound, first] { return dri::calendar_button_click(target, bound, first); });
  return b;
}

toolkit::View* date_range_row(reactive::Signal<core::TimeRange> range,
                              reactive::Signal<state::CalendarTarget> calendar_target,
                              reactive::Signal<std::optional<std::pair<double, double>>>& range_preview,
                              std::function<void(const core::TimeRange&)> on_change,
                              app::date_range_inputs::Today today, toolkit::Axis axis,
                              app::date_range_inputs::FirstDay first_day,
                              reactive::Signal<std::optional<core::Date>> calendar_first_day) {
  namespace dri = app::date_range_inputs;
  // Settled before the closures below copy `today`, since they call it without checking.
  if (!today) today = ui_context::today;
  auto* row = toolkit::box(axis, dri::date_range_row_style);
  row->setObjectName(QStringLiteral("date-range-row"));
  row->scope().run([&] {
    const dri::DateInput start =
        dri::make_date_input(dri::RangeBound::Start, range, range_preview, on_change, today, first_day);
    const dri::DateInput end =
        dri::make_date_input(dri::RangeBound::End, range, range_preview, on_change, today, first_day);
    // Needs both inputs to exist, as one sync writes the two texts from the same range.
    dri::install_text_sync(range, start.text, end.text, today, first_day);
    row->add(date_input(start));
    const dri::CalendarFirstDay first{calendar_first_day, first_day};
    row->add(date_field(calendar_target, dri::RangeBound::Start, first));
    row->add(toolkit::label("\u2192", app::chart_shell::caption_tertiary_pad6_style));
    row->add(date_input(end));
    row->add(date_field(calendar_target, dri::RangeBound::End, first));
    auto* span = toolkit::label("", app::chart_shell::caption_tertiary_pad4_style);
    span->setObjectName(QStringLiteral("range-span"));
    toolkit::bind_text(span, [range, today, first_day] {
      // `first_day` may be empty, unlike `today` by this point, so it is tested before the call.
      return dri::span_text(range.get(), today(), first_day ? first_day() : std::nullopt);
    });
    row->add(span);
  });
  return row;
}

}  // namespace vek::app::ui::chart
