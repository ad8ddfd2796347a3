#include "app/ui/kit/components/tooltips.h"

#include "app/logic/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;

toolkit::TextLabel* styled_label(std::string_view text, app::theme::StyleRecord (*style)()) {
  return toolkit::label(text, [style] { return style(); });
}

// The tooltip container: the child alone, with no style of its own. The content is built in
// the container's scope each time the tooltip opens. Anchored on the child, the tooltip sees
// the child's own presses, which a button takes and never passes to the container.
toolkit::View* tooltip_container(QWidget* child, std::function<QWidget*()> content,
                                 std::chrono::milliseconds delay, bool open_on_click,
                                 bool anchor_on_child = false) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  box->add(child);
  const reactive::Scope scope = box->scope();
  new toolkit::TooltipController(
      anchor_on_child ? child : box,
      [scope, content = std::move(content)] { return scope.run([&] { return content(); }); }, delay,
      open_on_click);
  return box;
}

toolkit::View* hint_timed(QWidget* child, std::function<QWidget*()> content, bool anchor_on_child = false) {
  return tooltip_container(child, std::move(content), logic::kHintTooltipDelay, true, anchor_on_child);
}

// A card row: the label at the left, the value with its optional note at the right.
toolkit::View* card_row(const logic::InfoRow& row, app::theme::StyleRecord (*label_style)(),
                        app::theme::StyleRecord (*value_style)(), app::theme::StyleRecord (*note_style)()) {
  auto* line = new toolkit::View(toolkit::Axis::Row);
  line->set_layer(0, logic::info_row_style());
  line->add(styled_label(row.label, label_style));
  auto* values = new toolkit::View(toolkit::Axis::Column);
  values->set_layer(0, logic::info_value_stack_style());
  values->add(styled_label(row.value, value_style));
  if (const auto note = logic::note_text(row.note_a, row.note_b))
    values->add(styled_label(*note, note_style));
  line->add(values);
  return line;
}

}  // namespace

toolkit::TextLabel* hint_tooltip_label(std::string_view text) {
  return styled_label(text, logic::hint_tooltip_style);
}

toolkit::TextLabel* plain_tooltip_label(std::string_view text) {
  return styled_label(text, logic::hint_tooltip_style);
}

toolkit::View* hint_tooltip(QWidget* child, std::string_view text) {
  return hint_timed(child, [text = std::string(text)] { return hint_tooltip_label(text); });
}

toolkit::View* hint_tooltip(QWidget* child, std::function<std::string()> text) {
  return hint_timed(child, [text = std::move(text)] { return hint_tooltip_label(text()); });
}

toolkit::View* reason_tooltip(QWidget* child, std::function<std::optional<std::string>()> text) {
  // A press on the greyed control itself says why, as resting on it does.
  return hint_timed(
      child,
      [text = std::move(text)]() -> QWidget* {
        const std::optional<std::string> reason = text();
        return reason ? hint_tooltip_label(*reason) : nullptr;
      },
      true);
}

toolkit::View* tooltip_card(const logic::InfoCard& card) {
  auto* view = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(view, [] { return logic::info_card_style(); });
  view->add(styled_label(card.title, logic::card_heading_style));
  view->add(styled_label(card.detail, logic::card_detail_style));
  for (const logic::InfoRow& row : card.rows) {
    view->add(card_row(row, logic::card_heading_style, logic::card_value_style, logic::card_note_style));
  }
  if (card.footnote) view->add(styled_label(*card.footnote, logic::card_footnote_style));
  return view;
}

toolkit::View* info_tooltip(QWidget* child, logic::InfoCard card) {
  return hint_timed(child, [card = std::move(card)] { return tooltip_card(card); });
}

toolkit::TextLabel* page_tooltip_label(app::state::View page) {
  auto* label = new toolkit::TextLabel;
  toolkit::bind_text(label, [page] { return logic::nav_item_label(page); });
  toolkit::bind(label, [] { return logic::tooltip_text_style(); });
  return label;
}

toolkit::View* page_tooltip(QWidget* child, app::state::View page) {
  return tooltip_container(
      child, [page] { return page_tooltip_label(page); }, toolkit::kTooltipDelay, false);
}

toolkit::View* with_tooltip(QWidget* child, app::state::View page) {
  toolkit::View* box = page_tooltip(child, page);
  app::theme::StyleRecord st;
  st.flex_grow = 1;
  st.flex_basis = app::theme::Length::px(0);
  st.min_width = app::theme::Length::px(0);
  box->set_layer(0, st);
  return box;
}

toolkit::View* with_shortcut_hint(QWidget* control, core::keymap::KeymapAction action) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  auto* cap = new toolkit::TextLabel;
  row->scope().run([&] {
    // One effect sets the text and returns the look, so an unbound action leaves no gap.
    QPointer<toolkit::TextLabel> guard(cap);
    toolkit::bind(cap, [guard, action] {
      const std::string text = logic::shortcut_key_cap_text(action);
      if (guard) guard->set_text(QString::fromStdString(text));
      return logic::key_cap_style(!text.empty());
    });
  });
  // A hidden cap takes no room and no gap in the row.
  row->set_layer(0, logic::shortcut_hint_row_style());
  row->add(control);
  row->add(cap);
  return row;
}

}  // namespace vek::app::ui::components
