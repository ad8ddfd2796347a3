/*
 * Builds a row of tabs from a list and turns pointer and key input into changes of the caller's
 * signals and calls to its callbacks. tab_bar makes the row and, inside the row's scope, one
 * tab_item per list entry; each tab records its view in the registry, where
 * keep_active_tab_visible later looks it up. A pressed tab holds the pointer, so tab views pass
 * moves and releases on to the row, which finds the drop target. A tab being renamed shows a text
 * input in place of its label, and the ways to end that edit share one flag.
 */
#include "app/ui/kit/components/tabs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::EventFlow;

// The row: finishes a drag on pointer up and drops it when the pointer leaves; reports its
// width. Tabs hand it their pointer moves and releases, since a pressed tab keeps the
// pointer while it is dragged.
class TabBarRowView final : public toolkit::View {
 public:
  TabBarRowView(logic::TabSignals signals, std::function<void(size_t, size_t)> on_reorder,
                std::optional<reactive::Signal<double>> width)
      : toolkit::View(toolkit::Axis::Row),
        signals_(signals),
        on_reorder_(std::move(on_reorder)),
        width_(width) {}

  void add_tab(QWidget* tab, size_t index) { tabs_.push_back({tab, index}); }

  // A pressed tab's pointer moved: the tab under it becomes the drop target; outside the row
  // the drag ends.
  void pointer_moved(QPointF global) {
    const QPoint at = mapFromGlobal(global.toPoint());
    if (!rect().contains(at)) {
      logic::cancel_drag(signals_);
      return;
    }
    for (const auto& [tab, index] : tabs_) {
      // A deleted tab reads as null here and is skipped. The point is mapped into the tab's parent
      // because geometry() is given in the parent's coordinates. A point in a gap between tabs
      // matches nothing and leaves the last drop target standing.
      if (tab && tab->geometry().contains(tab->parentWidget()->mapFrom(this, at))) {
        logic::tab_enter(index, signals_);
        return;
      }
    }
  }
  void pointer_released() { logic::finish_drag(signals_, on_reorder_); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    pointer_released();
    toolkit::View::mouseReleaseEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    // A pressed tab keeps the pointer, so this is a leave without a drag in hand or after it.
    if (!QApplication::mouseButtons()) logic::cancel_drag(signals_);
    toolkit::View::leaveEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    toolkit::View::resizeEvent(event);
    const double w = event->size().width();
    // The signal is set only when the width differs, so a repeated layout at the same width does
    // not wake its readers. It belongs to the caller and may be gone before the row is, hence the
    // is_alive test.
    if (width_ && width_->is_alive() && width_->get_untracked() != w) width_->set(w);
  }

 private:
  logic::TabSignals signals_;
  std::function<void(size_t, size_t)> on_reorder_;
  std::optional<reactive::Signal<double>> width_;
  std::vector<std::pair<QPointer<QWidget>, size_t>> tabs_;
};

class TabItemView final : public toolkit::View {
 public:
  explicit TabItemView(TabProps props) : toolkit::View(toolkit::Axis::Row), props_(std::move(props)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Any button other than right or middle, a back button for instance, counts as Primary.
    const auto button = event->button() == Qt::RightButton    ? logic::PointerButton::Secondary
                        : event->button() == Qt::MiddleButton ? logic::PointerButton::Middle
                                                              : logic::PointerButton::Primary;
    const QPointF at = mapTo(window(), event->position().toPoint());
    const auto& cb = props_.callbacks;
    // The callback captures locals by reference, so it is good only while tab_press runs and must
    // not be stored.
    logic::tab_press(button, props_.index, props_.flags.reorderable, props_.signals, [&] {
      if (cb->on_context_menu) cb->on_context_menu(props_.item.id, at.x(), at.y());
    });
    // A secondary press stops here and never reaches the base view, so it cannot begin a click
    // that would select the tab.
    if (button == logic::PointerButton::Secondary) {
      event->accept();
      return;
    }
    toolkit::View::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The cast gives null when the tab does not sit directly in a tab bar row; such a tab still
    // clicks but reports no drag.
    if (auto* bar = dynamic_cast<TabBarRowView*>(parentWidget())) bar->pointer_moved(event->globalPosition());
    toolkit::View::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base release may run the click handler, and a selection can make the caller rebuild the
    // bar and delete this tab. The guard notices that before parentWidget() is called on a dead
    // object.
    QPointer<TabItemView> self(this);
    toolkit::View::mouseReleaseEvent(event);  // the click selects first
    if (!self) return;
    if (auto* bar = dynamic_cast<TabBarRowView*>(parentWidget())) bar->pointer_released();
  }
  // Qt delivers the second press of a double click here instead of to mousePressEvent, so
  // tab_press does not run for it. The first click has already selected the tab by then.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    logic::start_rename(props_.flags.renamable, props_.item.id, props_.item.label, props_.signals);
    event->accept();
  }

 private:
  TabProps props_;
};

// Commits once when the pointer is pressed anywhere outside the input.
class RenameOutsidePress final : public QObject {
 public:
  RenameOutsidePress(QWidget* input, std::function<void()> commit)
      : QObject(input), input_(input), commit_(std::move(commit)) {
    // Filtering the whole application shows presses on any widget. The input is the parent, so the
    // filter goes away together with the field.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && input_ && input_->isVisible()) {
      const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
      // The rectangle and the press are both in screen coordinates. An input 120 by 24 with its
      // corner at (100, 40) gives {100, 40, 120, 24}, and a press at (90, 50) lies to the left of
      // it.
      const QPoint corner = input_->mapToGlobal(QPoint(0, 0));
      const logic::InputRect rect{static_cast<double>(corner.x()), static_cast<double>(corner.y()),
                                  static_cast<double>(input_->width()),
                                  static_cast<double>(input_->height())};
      if (logic::press_outside(rect, global.x(), global.y())) commit_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> input_;
  std::function<void()> commit_;
};

// Ends rename mode on focus loss.
class RenameFocusLoss final : public QObject {
 public:
  RenameFocusLoss(QWidget* editor, std::function<void()> commit)
      : QObject(editor), commit_(std::move(commit)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt also sends FocusOut when the window is deactivated, so switching to another window ends
    // the rename too. The event is passed on, since the editor needs it to drop its cursor.
    if (event->type() == QEvent::FocusOut) commit_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> commit_;
};

QWidget* tab_rename_input(const TabProps& props) {
  TextInput* input = text_input(props.signals.rename_text);
  toolkit::bind(
      input, [] { return logic::tab_rename_input_style(); }, 1);
  style_editor(input, [] { return logic::tab_rename_input_style(); });
  // Enter, Escape, focus loss and an outside press all end the rename; the first one wins.
  auto ended = std::make_shared<bool>(false);
  // The flag is raised before commit_rename because committing can itself take the focus away and
  // call this again; that nested call then returns at once. Captures are by value, since the
  // handlers outlive the props reference. The new name is not passed in: each edit has already
  // written it to the rename_text signal.
  auto commit = [ended, signals = props.signals, id = props.item.id, cb = props.callbacks] {
    if (*ended) return;
    *ended = true;
    // A refused name keeps the field, and the next Enter commits again.
    if (!logic::commit_rename(signals, id, cb->on_rename)) *ended = false;
  };
  input->set_on_key([ended, commit, signals = props.signals](const QKeyEvent& e) {
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
      commit();
      return EventFlow::Stop;
    }
    if (e.key() == Qt::Key_Escape) {
      // Raising the flag before cancelling keeps the focus loss that may follow from committing
      // the name the user has just given up.
      if (!*ended) {
        *ended = true;
        logic::cancel_rename(signals);
      }
      return EventFlow::Stop;
    }
    return EventFlow::Continue;
  });
  // The two helpers watch different widgets: focus belongs to the inner editor, while an outside
  // press is measured against the whole box. Each is owned by the widget it is given, so no
  // pointer is kept.
  new RenameFocusLoss(input->editor(), commit);
  new RenameOutsidePress(input, commit);
  toolkit::request_focus(input->editor());
  return input;
}

}  // namespace

QWidget* registered_tab(const TabRegistry& registry, const std::string& id) {
  if (!registry) return nullptr;
  // The first match wins even if its view has been deleted, so the result can be null for an id
  // that is listed.
  for (const auto& [tab_id, view] : *registry) {
    if (tab_id == id) return view;
  }
  return nullptr;
}

toolkit::View* tab_item(TabProps props) {
  auto* tab = new TabItemView(props);
  const size_t index = props.index;
  const bool active = props.state.active;
  const logic::TabFlags flags = props.flags;
  // The active mark, flags and index are fixed at build time, and a change to them needs a new
  // tab. The two drag signals are read inside the binding, so a drag restyles the existing tabs
  // without a rebuild.
  toolkit::bind(tab, [active, flags, index, s = props.signals] {
    return logic::tab_style(active, flags.filled, flags.no_shrink, s.drag_from.get(), s.drag_over.get(),
                            index);
  });
  const auto cb = props.callbacks;
  tab->set_on_click(
      [state = props.state, id = props.item.id, cb] { return logic::tab_click(state, id, cb->on_select); });
  toolkit::take_tab_focus(tab);

  if (logic::show_rename_input(props.state, flags)) {
    tab->add(tab_rename_input(props));
  } else {
    auto* label = new toolkit::TextLabel(QString::fromStdString(props.item.label));
    toolkit::bind(label, [active, filled = flags.filled] { return logic::tab_label_style(active, filled); });
    tab->add(label);
  }
  if (logic::show_close_button(props.state, static_cast<bool>(cb->on_close))) {
    auto* close = new toolkit::TextLabel(QStringLiteral("\u00d7"));
    toolkit::bind(close, [active] { return logic::tab_close_style(active); });
    // Stop keeps the click from going on to the tab, which would otherwise select the item being
    // closed.
    close->set_on_click([id = props.item.id, cb] {
      if (cb->on_close) cb->on_close(id);
      return EventFlow::Stop;
    });
    toolkit::take_tab_focus(close);
    tab->add(close);
  }
  if (props.registry) props.registry->emplace_back(props.item.id, QPointer<QWidget>(tab));
  return tab;
}

toolkit::View* tab_bar(TabBarOptions options, logic::TabList list) {
  auto* row = new TabBarRowView(options.signals, options.callbacks.on_reorder, options.width);
  const logic::TabFlags flags = options.flags;
  toolkit::bind(row, [flags] { return logic::tab_bar_style(flags.filled, flags.no_shrink); });
  // This must come before the tabs are built. Entries left from an earlier build would stand
  // first, and registered_tab would return their deleted views, that is null, instead of the new
  // ones.
  if (options.registry) options.registry->clear();
  const auto callbacks = std::make_shared<const TabCallbacks>(options.callbacks);
  const std::vector<logic::TabState> states = logic::tab_states(list, flags);
  // Running in the row's scope ties the bindings made here to the row, so they end with it on the
  // next rebuild.
  row->scope().run([&] {
    for (size_t i = 0; i < list.items.size(); ++i) {
      // The list position becomes the tab's index: three items get 0, 1 and 2, the numbers a
      // reorder reports as from and to. states must therefore run parallel to list.items.
      toolkit::View* tab =
          tab_item({list.items[i], i, states[i], flags, callbacks, options.signals, options.registry});
      row->add_tab(tab, i);
      row->add(tab);
    }
    // The "+" box is not passed to add_tab, so a dragged tab can never be dropped on it.
    if (options.show_add && callbacks->on_add) {
      auto* box = new toolkit::View(toolkit::Axis::Row);
      toolkit::bind(box, [] { return logic::tab_item_style(); });
      ButtonSpec spec;
      spec.label = std::string("+");
      spec.on_click = std::make_shared<const std::function<void()>>([callbacks] { callbacks->on_add(); });
      spec.variant = ButtonVariant::Ghost;
      spec.size = ButtonSize::Small;
      box->add(button(std::move(spec)));
      row->add(box);
    }
  });
  // Tabs keep their natural width; the room left over stays after them.
  if (auto* box = qobject_cast<QBoxLayout*>(row->layout())) box->addStretch(1);
  return row;
}

void keep_active_tab_visible(QScrollArea* area, TabRegistry registry,
                             reactive::Signal<std::optional<std::string>> active_id) {
  QPointer<QScrollArea> guard(area);
  toolkit::scope_of(area).run([&] {
    // The effect runs once now and again on each change of active_id, and it lives in the scroll
    // area's scope.
    reactive::create_effect([guard, registry, active_id] {
      const std::optional<std::string> id = active_id.get();
      if (!id) return;
      // Deferred: the rebuild the same change starts has not refilled the registry yet.
      QTimer::singleShot(0, guard, [guard, registry, id] {
        // The id is the one read when the timer was set, and the lookup happens after the rebuild.
        // Zero margins scroll just far enough to show the tab.
        if (QWidget* tab = registered_tab(registry, *id); guard && tab) guard->ensureWidgetVisible(tab, 0, 0);
      });
    });
  });
}

}  // namespace vek::app::ui::components
