#include "app/ui/kit/toolkit/bindings.h"

#include <algorithm>

namespace vek::app::ui::toolkit {

QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TextLabel* label(std::string_view text, std::function<app::theme::StyleRecord()> style) {
  auto* l = new TextLabel(text_of(text));
  // Qualified: unqualified, the std::function argument would pull in std::bind.
  toolkit::bind(l, std::move(style));
  return l;
}

View* box(Axis axis, std::function<app::theme::StyleRecord()> style) {
  auto* v = new View(axis);
  toolkit::bind(v, std::move(style));
  return v;
}

void bind(View* view, std::function<app::theme::StyleRecord()> style, int layer) {
  QPointer<View> guard(view);
  view->scope().run([&] {
    reactive::create_effect([guard, style = std::move(style), layer] {
      app::theme::StyleRecord s = style();
      if (guard) guard->set_layer(layer, std::move(s));
    });
  });
}

void bind_text(TextLabel* label, std::function<std::string()> text) {
  QPointer<TextLabel> guard(label);
  label->scope().run([&] {
    reactive::create_effect([guard, text = std::move(text)] {
      const std::string t = text();
      if (guard) guard->set_text(QString::fromStdString(t));
    });
  });
}

void show_when(QWidget* widget, std::function<bool()> visible) {
  QPointer<QWidget> guard(widget);
  scope_of(widget).run([&] {
    reactive::create_effect([guard, visible = std::move(visible)] {
      const bool v = visible();
      if (!guard) return;
      // Shown before it has a parent, a widget opens a window of its own (which takes the
      // window's focus): drop the explicit hide instead, so the box that takes it shows it.
      if (v && !guard->parentWidget()) {
        guard->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        return;
      }
      guard->setVisible(v);
    });
  });
}

void request_focus(QWidget* widget) {
  QPointer<QWidget> guard(widget);
  scope_of(widget).run([&] {
    reactive::create_effect([guard] {
      // Deferred: the view is usually not shown yet while it is being built.
      QTimer::singleShot(0, guard, [guard] {
        if (guard) guard->setFocus(Qt::OtherFocusReason);
      });
    });
  });
}

View* grow_spacer() {
  auto* v = new View;
  app::theme::StyleRecord st;
  st.flex_grow = 1;
  st.min_height = app::theme::Length::px(0);
  v->set_layer(0, st);
  return v;
}

void sizes_changed(QWidget* widget) {
  for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) w->updateGeometry();
}

namespace {
// The window's thread only: the hosts whose sizes a running `in_one_layout_pass` tells at its end.
struct LayoutPass {
  int depth = 0;
  std::vector<QPointer<QWidget>> hosts;
};
LayoutPass& layout_pass() {
  static LayoutPass pass;
  return pass;
}
}  // namespace

void in_one_layout_pass(const std::function<void()>& work) {
  LayoutPass& pass = layout_pass();
  struct Depth {
    LayoutPass& pass;
    ~Depth() { --pass.depth; }
  };
  {
    ++pass.depth;
    const Depth leave{pass};
    work();
  }
  if (pass.depth > 0) return;
  for (const QPointer<QWidget>& host : std::exchange(pass.hosts, {}))
    if (host) sizes_changed(host);
}

void add_in_one_pass(QWidget* host, const std::function<void()>& add) {
  // Holding the nearest laid-out box stops the pass each shown child starts on its way up:
  // the boxes above it are still laid out, so theirs end at once.
  QWidget* holder = host;
  while (holder && !holder->layout()) holder = holder->parentWidget();
  QPointer<QLayout> held;
  if (holder && holder->isVisible() && holder->layout()->isEnabled()) held = holder->layout();
  if (held) held->setEnabled(false);
  add();
  if (held) held->setEnabled(true);
  // The held box's own request is still queued; this asks every box above it once.
  if (LayoutPass& pass = layout_pass(); pass.depth > 0) {
    if (std::find(pass.hosts.begin(), pass.hosts.end(), host) == pass.hosts.end())
      pass.hosts.emplace_back(host);
    return;
  }
  sizes_changed(host);
}

void retire(QWidget* child, reactive::Scope scope) {
  // What the child's handlers and cleanups read while it goes (a last save reading the
  // page's dirty flag) must not become a dependency of the effect retiring it: that effect
  // would then rebuild at the next keystroke.
  reactive::untrack([&] {
    if (child) {
      if (QWidget* parent = child->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(child);
      child->hide();
    }
    if (scope.is_alive()) scope.dispose();
  });
  if (!child) return;
  // A grab of the window sends the pending moves and resizes of every child, hidden or not,
  // and this one's handlers read what its scope disposed: none is left pending. It stays in
  // the window until deleted, since leaving it walks every widget of the window's focus chain.
  child->setAttribute(Qt::WA_PendingMoveEvent, false);
  child->setAttribute(Qt::WA_PendingResizeEvent, false);
  for (QWidget* w : child->findChildren<QWidget*>()) {
    w->setAttribute(Qt::WA_PendingMoveEvent, false);
    w->setAttribute(Qt::WA_PendingResizeEvent, false);
  }
  child->deleteLater();
}

void dyn_child(View* host, std::function<QWidget*()> build) {
  struct Built {
    QPointer<QWidget> widget;
    reactive::Scope scope;
  };
  QPointer<View> guard(host);
  auto current = std::make_shared<Built>();
  const reactive::Scope host_scope = host->scope();
  host_scope.run([&] {
    reactive::create_effect([guard, current, host_scope, build = std::move(build)] {
      // The build runs tracked, so its reads rebuild the child, but what it makes belongs to
      // a scope of its own: the old child's scope must outlive the old child's hiding.
      if (!host_scope.is_alive()) return;
      const reactive::Scope scope = host_scope.child();
      QWidget* child = scope.run([&] { return build(); });
      if (!guard) {
        retire(child, scope);
        return;
      }
      const Built old = std::exchange(*current, Built{child, scope});
      retire(old.widget, old.scope);
      // Showing the child runs its own handlers: only the build's reads rebuild it. The sizes
      // are asked again either way: a narrow card would otherwise keep the least width of a
      // wider first build.
      reactive::untrack([&] {
        add_in_one_pass(guard, [&] {
          if (child) guard->add(child);
        });
      });
    });
  });
}

}  // namespace vek::app::ui::toolkit
