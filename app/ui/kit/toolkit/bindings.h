#pragma once
// Reactive bindings between signals and views. Each is an effect owned by the view's scope:
// it runs once when made and again after any signal it read changes, and ends with the view.
// Style bindings own one style layer of their view; text bindings replace a label's text;
// a focus request runs once; a derived signal writes its target only when the value differs.

#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::toolkit {

void bind(View* view, std::function<app::theme::StyleRecord()> style, int layer = 0);
void bind_text(TextLabel* label, std::function<std::string()> text);

// The shapes nearly every view builds: UTF-8 text as Qt's, a label and a box with a bound style.
QString text_of(std::string_view text);
TextLabel* label(std::string_view text, std::function<app::theme::StyleRecord()> style);
View* box(Axis axis, std::function<app::theme::StyleRecord()> style);
// Shows the widget while `visible` answers true (one without a parent yet: once a box takes it).
void show_when(QWidget* widget, std::function<bool()> visible);
// Moves keyboard focus to the widget once it is shown.
void request_focus(QWidget* widget);

// Computes `rule` in an effect of `owner`'s scope and stores the value when it differs.
template <class T, class Eq = std::equal_to<T>>
void derive(QWidget* owner, reactive::Signal<T> target, std::function<T()> rule, Eq eq = Eq{}) {
  scope_of(owner).run([&] {
    reactive::create_effect([target, rule = std::move(rule), eq] {
      T next = rule();
      if (!target.is_alive()) return;
      if (!eq(target.get_untracked(), next)) target.set(std::move(next));
    });
  });
}

// An empty box that takes the free room along its parent's axis (and may shrink to nothing).
View* grow_spacer();

// Tells every box around `widget` that its least and wished sizes changed. Qt's layouts
// pass that on one level per turn of the event loop, and a change made while a parent is
// being laid out (a width watch firing) can leave an ancestor holding the old sizes.
void sizes_changed(QWidget* widget);

// Runs `add`, which adds children to `host`, with one layout pass around it afterwards. A child
// shown into a shown box lays out every shown box up to the window at once, so without this
// each child added to a shown page costs a pass over the whole page.
void add_in_one_pass(QWidget* host, const std::function<void()>& add);

// Runs `work`, which may rebuild many children across a page, and tells the boxes around them
// that their sizes changed once at its end: a box told mid-way is laid out again by the next
// child shown above it, so each rebuilt child would cost a pass over the whole page.
void in_one_layout_pass(const std::function<void()>& work);

// Takes a built child out of its parent's layout and out of view, then disposes the scope
// that owns its signals, then deletes it once the event loop is back. In that order because
// hiding sends the pointer's leave and the focus's loss to the child's own handlers, which
// still read and write those signals.
void retire(QWidget* child, reactive::Scope scope);

// A child rebuilt whenever what `build` reads changes: the new child is built first, then
// the old one and everything its build made are retired.
void dyn_child(View* host, std::function<QWidget*()> build);

// Rows keyed by `key`: a row whose key stays is kept (and moved into the new order); new
// keys are built in a scope of their own, and rows whose key went away are disposed. A host
// that places its rows itself passes `arrange`, which receives them in order (new ones
// already parented to the host) instead of the host's layout.
template <class T, class K>
void keyed_list(View* host, std::function<std::vector<T>()> items, std::function<K(const T&)> key,
                std::function<QWidget*(const T&)> build,
                std::function<void(const std::vector<QWidget*>&)> arrange = {}) {
  struct Row {
    QPointer<QWidget> widget;
    reactive::Scope scope;
  };
  auto rows = std::make_shared<std::map<K, Row>>();
  const reactive::Scope host_scope = host->scope();
  QPointer<View> guard(host);
  host_scope.run([&] {
    reactive::create_effect([=] {
      std::vector<T> list = items();
      if (!guard) return;
      std::map<K, Row> next;
      std::vector<QWidget*> order;
      for (const T& item : list) {
        K k = key(item);
        if (next.count(k)) continue;
        if (auto it = rows->find(k); it != rows->end()) {
          next.emplace(k, it->second);
          rows->erase(it);
        } else {
          reactive::Scope s = host_scope.child();
          QWidget* w = s.run([&] { return reactive::untrack([&] { return build(item); }); });
          next.emplace(k, Row{w, s});
        }
        order.push_back(next.at(k).widget);
      }
      for (auto& [_, gone] : *rows) retire(gone.widget, gone.scope);
      *rows = std::move(next);
      if (arrange) {
        for (QWidget* w : order) {
          if (!w || w->parentWidget() != nullptr) continue;
          w->setParent(guard);
          w->show();
        }
        arrange(order);
        return;
      }
      add_in_one_pass(guard, [&] {
        if (QLayout* l = guard->layout()) {
          for (QWidget* w : order) l->removeWidget(w);
        }
        for (QWidget* w : order) guard->add(w);
      });
    });
    reactive::on_cleanup([rows] {
      for (auto& [_, row] : *rows) row.scope.dispose();
    });
  });
}

}  // namespace vek::app::ui::toolkit
