/*
 * Builds a row of options in which the selected index is the only state. A click writes the index,
 * which makes each slot throw away its option and build a new one with the right look, so an
 * option never has to restyle itself for a new choice. The legend item is a separate, static row.
 */
#include "app/ui/kit/components/segmented_control.h"

#include <QApplication>

#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/components/tabs.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace logic = app::components;

// `is_selected` is a plain value fixed at building: the label does not follow `selected`, it only
// writes to it. A caller that wants the look to change must build the option again, as the control
// below does.
toolkit::View* segmented_option(const std::string& text, size_t index, reactive::Signal<size_t> selected,
                                bool is_selected, bool disabled) {
  auto* label = new toolkit::TextLabel(QString::fromStdString(text));
  label->set_alignment(Qt::AlignCenter);
  toolkit::bind(label,
                [disabled, is_selected] { return logic::segmented_option_style(disabled, is_selected); });
  label->set_on_click([selected, index, disabled] {
    return logic::select_unless_disabled(disabled, index, [selected](size_t i) { selected.set(i); });
  });
  return label;
}

toolkit::View* segmented_control(std::vector<std::string> options, reactive::Signal<size_t> selected) {
  auto* group = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(group, [] { return app::theme::segmented_group_style(); });
  for (size_t i = 0; i < options.size(); ++i) {
    auto* slot = new toolkit::View(toolkit::Axis::Row);
    group->add(slot);
    // Each option is rebuilt from its state whenever the index changes; one chosen from the
    // keyboard keeps the focus.
    toolkit::dyn_child(slot, [text = options[i], i, selected, slot] {
      // This tracked read subscribes the slot to the index. With three options and a change from 0
      // to 2, all three slots rebuild, and only slot 2 finds itself on.
      const bool on = selected.get() == i;
      const QWidget* focused = QApplication::focusWidget();
      // The others rebuild too, and the focus passes through them as each old option goes.
      const bool keep_focus = on && focused && slot->isAncestorOf(focused);
      // Whatever building the option reads must not become a reason to rebuild the slot, so only
      // the index read above counts.
      return reactive::untrack([&] {
        toolkit::View* option = segmented_option(text, i, selected, on, false);
        toolkit::take_tab_focus(option);
        if (keep_focus) toolkit::request_focus(option);
        return option;
      });
    });
  }
  return group;
}

toolkit::View* legend_item(const QString& label, core::theme::Color colour) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->set_layer(0, logic::legend_row_style());
  auto* bar = new toolkit::View(toolkit::Axis::Row);
  // The bar's colour is set once from the argument; only the caption's style is bound.
  bar->set_layer(0, logic::legend_bar_style(colour));
  auto* text = new toolkit::TextLabel(label);
  toolkit::bind(text, [] { return app::theme::caption_secondary_style(); });
  row->add(bar);
  row->add(text);
  return row;
}

}  // namespace vek::app::ui::components
