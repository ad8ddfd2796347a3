#include "app/ui/window/frame/theme_picker_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/pointer_motion.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"

namespace vek::app::ui::theme {

namespace {
namespace logic = app::theme;
using app::components::EventFlow;
using logic::ThemePicker;
using toolkit::label;

// Hands the backdrop's new height to the picker.
class Watcher final : public QObject {
 public:
  Watcher(QWidget* watched, QEvent::Type type, std::function<void()> act)
      : QObject(watched), type_(type), act_(std::move(act)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) act_();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  std::function<void()> act_;
};

logic::PickerKey picker_key_of(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return logic::PickerKey::Enter;
    case Qt::Key_Escape: return logic::PickerKey::Escape;
    case Qt::Key_Down: return logic::PickerKey::Down;
    case Qt::Key_Up: return logic::PickerKey::Up;
    default: return logic::PickerKey::Other;
  }
}

QWidget* row(const ThemePicker& p, const core::theme::Theme& t, size_t index) {
  auto* r = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(r, [p, index] { return logic::picker_row_style(p.highlight.get() == index); });
  auto* name = label(t.name, logic::picker_row_name_style);
  name->set_max_lines(1);
  r->add(name);
  auto* mark = label(logic::kCurrentMark, logic::picker_current_mark_style);
  r->add(mark);
  // After adding, which shows the child.
  toolkit::show_when(mark, [p, t] { return logic::is_opening_theme(p, t); });
  r->set_on_click([p, index] {
    logic::row_clicked(p, index);
    return EventFlow::Stop;
  });
  toolkit::on_pointer_arrival(r, [p, index] { logic::row_entered(p, index); });
  return r;
}

// The rows as built and their scroll, so a row the keys walk to comes into view.
struct ShownRows {
  std::vector<QPointer<QWidget>> rows;
  QPointer<QScrollArea> area;
};

void show_highlighted(const ThemePicker& p, const ShownRows& shown) {
  const size_t at = p.highlight.get_untracked();
  if (shown.area && at < shown.rows.size() && shown.rows[at])
    shown.area->ensureWidgetVisible(shown.rows[at], 0, 0);
}

// The headings and rows of the filtered groups, in a view that scrolls past 420.
QWidget* list_body(const ThemePicker& p, const std::vector<logic::ThemeGroup>& groups, ShownRows& shown) {
  auto* body = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  full.padding.bottom = 8;
  body->set_layer(0, full);
  size_t index = 0;
  shown.rows.clear();
  for (const auto& g : groups) {
    body->add(label(logic::group_heading(g.kind), logic::picker_heading_style));
    for (const auto& t : g.themes) {
      QWidget* r = row(p, t, index++);
      body->add(r);
      shown.rows.emplace_back(r);
    }
  }
  QScrollArea* area = toolkit::transparent_scroll_area(body);  // the panel paints behind the rows
  area->setFixedHeight(std::min(body->sizeHint().height(), 420));
  shown.area = area;
  return area;
}
}  // namespace

toolkit::View* install_theme_picker(QWidget* window, const app::theme::ThemePicker& picker) {
  const ThemePicker p = picker;
  toolkit::OverlaySpec spec;
  spec.z = logic::kThemePickerZ;
  spec.fill_window = true;
  toolkit::View* backdrop = frame::add_layer(
      window, toolkit::Axis::Column, [p] { return logic::picker_backdrop_style(p.open.get()); },
      std::move(spec));
  backdrop->setObjectName(QStringLiteral("theme-picker"));
  backdrop->set_on_click([p] {
    logic::revert(p);
    return EventFlow::Stop;
  });
  QPointer<toolkit::View> guard(backdrop);
  new Watcher(backdrop, QEvent::Resize, [p, guard] {
    if (guard) logic::backdrop_resized(p, guard->height());
  });

  auto* panel = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(panel, [p] { return logic::picker_panel_style(p.backdrop_height.get()); });
  panel->set_on_click([] { return EventFlow::Stop; });
  panel->add(label(logic::kPickerTitle, logic::picker_title_style));

  auto* field = components::text_input(p.filter_text);
  field->set_placeholder(QString::fromUtf8(logic::kPickerPlaceholder.data()));
  toolkit::bind(field, logic::picker_filter_style, 1);
  auto shown = std::make_shared<ShownRows>();
  field->set_on_key([p, shown](const QKeyEvent& e) {
    const logic::PickerKey key = picker_key_of(e);
    const EventFlow flow = logic::picker_key(p, key);
    if (key == logic::PickerKey::Down || key == logic::PickerKey::Up) show_highlighted(p, *shown);
    return flow;
  });
  panel->add(field);
  QPointer<QLineEdit> editor(field->editor());
  field->scope().run([&] {
    reactive::create_effect([p, editor] {
      if (!p.open.get()) return;
      QTimer::singleShot(0, editor, [editor] {
        if (editor) editor->setFocus(Qt::OtherFocusReason);
      });
    });
  });

  auto* list = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(list, logic::picker_list_style);
  toolkit::dyn_child(list, [p, shown]() -> QWidget* {
    const auto groups = p.groups.get();
    return reactive::untrack([&] { return list_body(p, groups, *shown); });
  });
  panel->add(list);
  panel->add(label(logic::kPickerFooter, logic::picker_footer_style));
  backdrop->add(panel);
  // The panel keeps its own height; what is left of the window stays below it.
  if (auto* column = qobject_cast<QBoxLayout*>(backdrop->layout())) column->addStretch(1);
  return backdrop;
}

}  // namespace vek::app::ui::theme
