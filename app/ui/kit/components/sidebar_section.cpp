/*
 * Builds one sidebar row from the caller's record as a fixed run of seven children, and wires its
 * pointer, click and keyboard handling. The row creates one `hovered` signal in its own scope;
 * SidebarRowEvents writes it from enter and leave events, and the styles bound to the icon, title,
 * caption, disclosure box and hover actions read it. Whether the row is active is asked of the
 * caller's callback on each style run. The callbacks are shared pointers copied into the handlers,
 * so they outlive the record.
 */
#include "app/ui/kit/components/sidebar_section.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::SidebarRowKind;

// Pointer events of the row the view's own handlers do not cover: entering and leaving
// (the row's `hovered`), double clicks and secondary-button presses.
class SidebarRowEvents final : public QObject {
 public:
  // The row is the QObject parent, so the filter is deleted with it and needs no other owner. The
  // shared pointers are copied, as `spec` ends when sidebar_section returns.
  SidebarRowEvents(QWidget* row, reactive::Signal<bool> hovered, SidebarRowSpec& spec)
      : QObject(row),
        hovered_(hovered),
        on_context_menu_(spec.on_context_menu),
        on_double_click_(spec.on_double_click) {
    row->installEventFilter(this);
  }

 protected:
  // Returning true ends delivery, so the row never handles that event; enter, leave and presses of
  // other buttons go on to it unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter: hovered_.set(true); break;
      case QEvent::Leave: hovered_.set(false); break;
      // Qt sends the second press of a double click as this type in place of a press. It is
      // consumed with or without a callback.
      case QEvent::MouseButtonDblClick:
        if (on_double_click_) (*on_double_click_)();
        return true;
      case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::RightButton) break;
        if (on_context_menu_) {
          auto* row = static_cast<QWidget*>(watched);
          // Turns the row's coordinates into the window's: a press at (12, 8) in a row placed at
          // (0, 200) reports (12, 208).
          const QPointF at = row->mapTo(row->window(), press->position().toPoint());
          (*on_context_menu_)(at.x(), at.y());
        }
        // A secondary press ends here even without a menu callback.
        return true;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  reactive::Signal<bool> hovered_;
  std::shared_ptr<const std::function<void(double, double)>> on_context_menu_;
  std::shared_ptr<const std::function<void()>> on_double_click_;
};

// Stands in for an absent part, so each part keeps its position among the row's children whatever
// the record holds.
toolkit::View* empty_slot() {
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  slot->set_layer(0, logic::sidebar_empty_slot_style());
  return slot;
}

// The 16 px box around a disclosure control; its click toggles and stops there.
toolkit::View* disclosure_box(const SidebarDisclosure& d, bool header, reactive::Signal<bool> hovered) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(box,
                [header, hovered] { return logic::sidebar_disclosure_box_style(header, hovered.get()); });
  box->set_on_click([d] {
    if (d.on_toggle) {
      (*d.on_toggle)();
    } else {
      // Untracked, since a click handler only needs the value of the moment: false is written back
      // as true.
      d.expanded.set(!d.expanded.get_untracked());
    }
    return logic::EventFlow::Stop;
  });
  toolkit::take_tab_focus(box);
  QPointer<toolkit::View> guard(box);
  if (header) {
    toolkit::dyn_child(box, [d] {
      QWidget* chevron = disclosure_chevron(d.expanded.get());
      // Presses fall through to the box, which holds the click handler.
      chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
      return chevron;
    });
  } else {
    auto* glyph = new toolkit::TextLabel;
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->set_alignment(Qt::AlignCenter);
    box->scope().run([&] {
      toolkit::bind_text(glyph,
                         [d] { return std::string(logic::sidebar_disclosure_glyph(d.expanded.get())); });
    });
    toolkit::bind(glyph, [] { return logic::sidebar_disclosure_glyph_style(); });
    box->add(glyph);
  }
  return box;
}

}  // namespace

toolkit::View* sidebar_section(SidebarRowSpec spec) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  const SidebarRowKind kind = spec.kind;
  const bool has_caption = spec.caption.has_value();
  const auto is_active = spec.is_active;
  // Without a callback the row is never active; with one, it is called afresh on each style run,
  // so its result is not kept here.
  auto active = [is_active] { return is_active && (*is_active)(); };
  reactive::Signal<bool> hovered = row->scope().run([] { return reactive::create_signal(false); });

  // 1. Leading element.
  QWidget* leading = nullptr;
  // A disclosure takes the leading place in an entry but the third place in a header, whose
  // leading slot then stays empty.
  const auto* disclosure = std::get_if<SidebarDisclosure>(&spec.leading);
  if (const auto* dot = std::get_if<SidebarDot>(&spec.leading)) {
    auto* view = new toolkit::View(toolkit::Axis::Row);
    view->set_layer(0, logic::sidebar_dot_style(dot->color));
    leading = view;
  } else if (const auto* icon = std::get_if<SidebarIcon>(&spec.leading)) {
    auto* view = new toolkit::SvgIcon(QByteArray::fromStdString(icon->svg));
    toolkit::bind(view, [active, hovered] { return logic::sidebar_icon_style(active(), hovered.get()); });
    leading = view;
  } else if (disclosure && kind != SidebarRowKind::SectionHeader) {
    leading = disclosure_box(*disclosure, false, hovered);
  } else {
    leading = empty_slot();
  }
  row->add(leading);

  // 2. Title.
  auto* title = new toolkit::TextLabel(QString::fromStdString(logic::sidebar_title_text(kind, spec.title)));
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(title, [kind, active, hovered, has_caption] {
    return logic::sidebar_title_style(kind, active(), hovered.get(), has_caption);
  });
  row->add(title);

  // 3. The header's disclosure control.
  if (disclosure && kind == SidebarRowKind::SectionHeader) {
    row->add(disclosure_box(*disclosure, true, hovered));
  } else {
    row->add(empty_slot());
  }

  // 4. Caption.
  if (spec.caption) {
    auto* caption = new toolkit::TextLabel(QString::fromStdString(*spec.caption));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::bind(caption, [hovered] { return logic::sidebar_caption_style(hovered.get()); });
    row->add(caption);
  } else {
    row->add(empty_slot());
  }

  // 5. The header's spacer.
  if (kind == SidebarRowKind::SectionHeader) {
    auto* spacer = new toolkit::View(toolkit::Axis::Row);
    spacer->set_layer(0, logic::sidebar_spacer_style());
    row->add(spacer);
  } else {
    row->add(empty_slot());
  }

  // 6. Hover-only actions, 7. trailing view.
  if (spec.hover_actions) {
    // The wrapper stays in the row and only its style follows `hovered`, so the caller's view is
    // not rebuilt on enter and leave.
    auto* wrap = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(wrap, [hovered] { return logic::sidebar_hover_actions_style(hovered.get()); });
    wrap->add(spec.hover_actions);
    row->add(wrap);
  } else {
    row->add(empty_slot());
  }
  row->add(spec.trailing ? spec.trailing : empty_slot());

  // A row that nothing answers (a plain heading) shows no pointing hand and is no stop for Tab.
  const bool answers = spec.on_click || spec.on_context_menu || spec.on_double_click;
  toolkit::bind(row, [kind, active, has_caption, answers] {
    app::theme::StyleRecord s = logic::sidebar_row_style(kind, active(), has_caption);
    if (!answers) s.cursor = app::theme::Cursor::Default;
    return s;
  });
  // Set even without a callback, so a click on a plain heading ends at the row too and does not
  // reach the views around it.
  row->set_on_click([on_click = spec.on_click] {
    if (on_click) (*on_click)();
    return logic::EventFlow::Stop;
  });
  if (answers) toolkit::take_tab_focus(row);
  if (const auto menu = spec.on_context_menu) {
    // The menu key opens what a secondary press opens, at the row.
    toolkit::set_key_menu(row, [menu](QPoint at) { (*menu)(at.x(), at.y()); });
  }
  new SidebarRowEvents(row, hovered, spec);
  return row;
}

}  // namespace vek::app::ui::components
