/*
 * Builds the parts of a picker overlay, which the caller puts together inside the card. Height
 * travels one way: a resize of the backdrop reaches the event filter, which writes the signal, and
 * the card's style binding reads it. Opening is followed separately by the backdrop's style and by
 * the field's focus effect, each through its own predicate.
 */
#include "app/ui/window/tags/picker_frame_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::tags {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;

// Hands the backdrop's laid-out height to the overlay.
class HeightWatch final : public QObject {
 public:
  // The watched widget becomes the parent, so the watcher is deleted along with it and nobody has
  // to keep the pointer.
  HeightWatch(QWidget* watched, reactive::Signal<double> height)
      : QObject(watched), height_(std::move(height)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The signal can be disposed of before the widget, so it is checked before use.
    if (event->type() == QEvent::Resize && height_.is_alive()) {
      const auto* w = static_cast<QWidget*>(watched);
      // Writes only when changed_height returns a value; the old height is read untracked, so no
      // dependency arises here.
      if (auto next = app::tags::changed_height(height_.get_untracked(), w->height())) height_.set(*next);
    }
    // The event is only observed: passing it to the base class lets the backdrop handle its resize
    // as usual.
    return QObject::eventFilter(watched, event);
  }

 private:
  reactive::Signal<double> height_;
};
}  // namespace

PickerFrame picker_frame(QWidget* window, std::function<bool()> shown, reactive::Signal<double> height,
                         std::function<void()> close) {
  toolkit::OverlaySpec spec;
  spec.z = window::kGlobalSearchZ;
  spec.fill_window = true;
  PickerFrame f;
  f.backdrop = ui::frame::add_layer(
      window, toolkit::Axis::Column,
      [shown = std::move(shown)] { return app::tags::picker_backdrop_style(shown()); }, std::move(spec));
  f.backdrop->set_on_click([close = std::move(close)] {
    close();
    return EventFlow::Stop;
  });
  new HeightWatch(f.backdrop, height);
  f.card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(f.card, [height] { return app::tags::picker_card_style(height.get()); });
  // The card lies inside the backdrop, so without this stop a click on it would go on to the
  // backdrop and close the picker.
  f.card->set_on_click([] { return EventFlow::Stop; });
  f.backdrop->add(f.card);
  // The card keeps its own height; the rest of the window stays below it.
  if (auto* column = qobject_cast<QBoxLayout*>(f.backdrop->layout())) column->addStretch(1);
  return f;
}

ui::components::TextInput* picker_field(reactive::Signal<std::string> query, const std::string& placeholder,
                                        std::function<bool(const keymap::KeyPress&)> keys,
                                        std::function<bool()> opened) {
  auto* field = ui::components::text_input(std::move(query));
  field->set_placeholder(toolkit::text_of(placeholder));
  toolkit::bind(field, app::tags::picker_search_field_style, 1);
  // Keys the callback does not handle continue to the field, so ordinary typing still works.
  field->set_on_key([keys = std::move(keys)](const QKeyEvent& e) {
    return keys(toolkit::to_key_press(e)) ? EventFlow::Stop : EventFlow::Continue;
  });
  QPointer<QLineEdit> editor(field->editor());
  // Created in the field's scope, the effect ends with the field.
  field->scope().run([&] {
    reactive::create_effect([opened = std::move(opened), editor] {
      // A false answer still subscribes to what opened() reads, so the next opening runs the
      // effect again. Closing runs it too, but leaves the focus alone.
      if (!opened()) return;
      // Deferred: the layer shows only once this turn's styles are applied.
      QTimer::singleShot(0, editor, [editor] {
        if (editor) editor->setFocus(Qt::OtherFocusReason);
      });
    });
  });
  return field;
}

QWidget* picker_list(std::function<QWidget*()> build) {
  auto* list = toolkit::box(toolkit::Axis::Column, app::tags::picker_list_style);
  // build() runs tracked, so a change in what it reads makes a new body and measures its height
  // afresh. It must return a widget, since the result is used unchecked.
  toolkit::dyn_child(list, [build = std::move(build)]() -> QWidget* {
    QWidget* body = build();
    QScrollArea* area = toolkit::transparent_scroll_area(body);  // the card paints behind the rows
    // The height is fixed from the body's size hint: with the limit at 420, a body of 300 gets 300
    // and needs no scrolling, while one of 900 gets 420 and scrolls.
    area->setFixedHeight(
        std::min(body->sizeHint().height(), static_cast<int>(app::tags::kPickerListMaxHeight)));
    return area;
  });
  return list;
}

QWidget* hint_row(const std::vector<std::pair<std::string, std::string>>& hints) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::hint_row_style);
  row->setObjectName(QStringLiteral("picker-hint-row"));
  for (const auto& [key, text] : hints) {
    auto* hint = toolkit::box(toolkit::Axis::Row, app::tags::key_hint_style);
    hint->add(toolkit::label(key, app::tags::key_chip_style));
    hint->add(toolkit::label(text, [] {
      // Works on a copy of the caption style, adding 4 on the left to set the text off from its
      // key chip.
      app::theme::StyleRecord s = app::theme::caption_secondary_style();
      s.padding.left = 4;
      return s;
    }));
    row->add(hint);
  }
  // Takes the leftover width, which keeps the hints together at the start of the row.
  row->add(toolkit::grow_spacer());
  return row;
}

}  // namespace vek::app::ui::tags
