/*
 * Stacks the icon, title, message and optional actions in a column whose box style has a normal
 * and a tight form. A size watch on the panel compares its height with the height its content
 * needs and writes the tight signal, which the box style reads. Each action sits in a row that may
 * carry a shortcut hint.
 */
#include "app/ui/kit/components/empty_state.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "app/logic/kit/components/popovers.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"

namespace vek::app::ui::components {

namespace {
// A wrapped message that is as tall as its lines at the width it is given, never wider
// than its maximum: the centring layout asks for its height at its own width.
class Message final : public toolkit::TextLabel {
 public:
  explicit Message(const QString& text) : TextLabel(text) {}
  QSize sizeHint() const override {
    // The height is worked out from the label's own preferred width, so both numbers describe the
    // same wrapping.
    const int width = TextLabel::sizeHint().width();
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  int heightForWidth(int width) const override {
    // A layout may offer more width than the message can take. Offered 600 with a maximum of 400,
    // it answers with the height at 400, where the text really wraps.
    return TextLabel::heightForWidth(std::min(width, maximumWidth()));
  }
};

// The action with its shortcut hint beside it; the bare action without a shortcut. The hint
// follows the keymap: it leaves the layout while the action is unbound.
QWidget* with_hint(QWidget* action_view, const EmptyStateAction& action) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::components::empty_state_action_row_style);
  row->setObjectName(QStringLiteral("empty-state-action"));
  row->add(action_view);
  // A hint needs both the shortcut and the keymap to look it up in; with either absent the row
  // holds the action alone.
  if (!action.shortcut || !action.keymap) return row;
  auto* hint = new toolkit::TextLabel(QString());
  hint->setObjectName(QStringLiteral("empty-state-hint"));
  toolkit::bind(hint, [action] {
    return app::components::empty_state_hint_style(app::components::empty_state_hint(action).has_value());
  });
  toolkit::bind_text(hint,
                     [action] { return app::components::empty_state_hint(action).value_or(std::string()); });
  row->add(hint);
  return row;
}
}  // namespace

toolkit::View* empty_state(EmptyStateSpec spec) {
  namespace logic = app::components;
  auto* panel = new toolkit::View(toolkit::Axis::Column);
  panel->setObjectName(QStringLiteral("empty-state"));
  reactive::Signal<bool> tight;
  // Created in the panel's scope, the signal ends with the panel, which is why the size watch
  // tests it before use.
  panel->scope().run([&] { tight = reactive::create_signal(false); });
  toolkit::bind(panel, [tight] { return logic::empty_state_box_style(tight.get()); });
  QPointer<QWidget> guard(panel);
  toolkit::watch_size(panel, [tight, guard](double, double h) {
    if (!guard || !tight.is_alive()) return;
    const app::theme::StyleRecord now = logic::empty_state_box_style(tight.get_untracked());
    // The padding of the style now in force is taken off, so the test sees the content alone and
    // not the padding its own last answer chose. A size hint of 200 with 24 above and below leaves
    // 152.
    const double content =
        guard->sizeHint().height() - now.padding.top.value_or(0) - now.padding.bottom.value_or(0);
    const bool next = logic::empty_state_tight(h, content);
    // Written only on a change, so a resize that keeps the same answer does not restyle the panel.
    if (next != tight.get_untracked()) tight.set(next);
  });

  auto* icon_box = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(icon_box, logic::empty_state_icon_box_style);
  auto* icon = new toolkit::SvgIcon(QByteArray::fromStdString(spec.icon_svg));
  toolkit::bind(icon, logic::empty_state_icon_style);
  icon_box->add(icon);
  panel->add(icon_box);

  auto* title = new toolkit::TextLabel(QString::fromStdString(spec.title));
  toolkit::bind(title, logic::empty_state_title_style);
  panel->add(title);

  auto* message = new Message(QString::fromStdString(spec.message));
  toolkit::bind(message, logic::empty_state_message_style);
  message->set_alignment(Qt::AlignHCenter | Qt::AlignVCenter);
  panel->add(message);

  if (spec.primary) {
    ButtonSpec button_spec;
    button_spec.label = spec.primary->label;
    button_spec.on_click = spec.primary->on_click;
    button_spec.variant = ButtonVariant::Primary;
    button_spec.size = ButtonSize::Medium;
    panel->add(with_hint(button(std::move(button_spec)), *spec.primary));
  }
  if (spec.secondary) {
    auto* link = new toolkit::TextLabel(QString::fromStdString(spec.secondary->label));
    toolkit::bind(link, logic::empty_state_link_style);
    link->set_on_click([run = spec.secondary->on_click] {
      // Both the shared pointer and the function in it may be empty; the click is then still
      // handled, with nothing run.
      if (run && *run) (*run)();
      return toolkit::EventFlow::Stop;
    });
    toolkit::take_tab_focus(link);
    panel->add(with_hint(link, *spec.secondary));
  }
  return panel;
}

}  // namespace vek::app::ui::components
