/*
 * Lays out a bar with a growing filter area on the left and an action area on the right that does
 * not shrink. The bar turns its width into two flags, compact and narrow, and each area is rebuilt
 * when its own flag flips. The filters show either as a row of chips, each with its popover, or as
 * one button whose popover holds the same controls under titles. Both forms use the same builder
 * for an item's control, and edits go to the item's signals or callbacks, from which captions,
 * looks and the active count are read back.
 */
#include "app/ui/kit/components/filter_bar.h"

#include <QBoxLayout>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/menu_item.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using app::theme::StyleRecord;
using logic::EventFlow;

toolkit::SvgIcon* filter_icon(std::string_view svg, std::function<StyleRecord()> style) {
  auto* view = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(view, std::move(style));
  return view;
}

toolkit::View* filter_styled(toolkit::Axis axis, std::function<StyleRecord()> style) {
  auto* view = new toolkit::View(axis);
  toolkit::bind(view, std::move(style));
  return view;
}

// Keeps the order and carries over only the value and the label.
std::vector<MenuOption> filter_menu_options(const std::vector<logic::SelectOption>& options) {
  std::vector<MenuOption> out;
  out.reserve(options.size());
  for (const auto& o : options) out.push_back({o.value, o.label});
  return out;
}

// What a chip needs, whatever its kind.
struct FilterChipParts {
  std::string title;
  // Empty while the filter is not set. The chip's look, caption and glyph each call it in their
  // own binding, so they change together.
  std::function<std::optional<std::string>()> summary;
  std::function<void()> clear;
  double popover_width = 0;
  std::function<QWidget*(std::function<void()> close)> content;
};

// Builds the chip from its parts alone, without knowing the kind of filter. The caption and the
// glyph are separate labels, so that a click on the glyph can mean something else than a click on
// the rest of the chip.
toolkit::View* filter_chip_view(FilterChipParts parts) {
  auto summary = parts.summary;
  auto* chip = filter_styled(toolkit::Axis::Row,
                             [summary] { return logic::filter_chip_style(summary().has_value()); });
  auto* caption = new toolkit::TextLabel;
  toolkit::bind(caption, [] { return logic::filter_chip_caption_style(); });
  toolkit::bind_text(caption,
                     [title = parts.title, summary] { return logic::chip_caption(title, summary()); });
  chip->add(caption);
  auto* glyph = new toolkit::TextLabel;
  toolkit::bind_text(glyph, [summary] { return std::string(logic::clear_glyph(summary().has_value())); });
  toolkit::bind(glyph, [summary] {
    // Only whether there is a summary is passed on here, not its text.
    return logic::filter_chip_label_style(summary() ? std::optional<std::string>("") : std::nullopt);
  });
  // The reset stays on the glyph: the chip neither opens nor closes its popover.
  glyph->set_on_click([clear = parts.clear] {
    if (clear) clear();
    return EventFlow::Stop;
  });
  chip->add(glyph);
  AnchoredPopoverSpec spec;
  spec.width = parts.popover_width;
  // The parts are this function's own copy, so the builder can be moved out; the other functions
  // were copied into their bindings above.
  spec.content = std::move(parts.content);
  attach_popover_toggle(chip, std::move(spec));
  return chip;
}

// The control that edits a chip item's filter; `close` closes the popover it sits in (a
// no-op in the compact popover, which stays open).
QWidget* filter_control(const FilterItem& item, const std::function<void()>& close) {
  // The branch is chosen at compile time for each kind. Kinds with no control of their own give
  // null, and so does a custom chip without a builder.
  return std::visit(
      [&](const auto& it) -> QWidget* {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, logic::ChoiceItem>) {
          return menu_item(
              filter_menu_options(it.options), it.value,
              [on_change = it.on_change](std::string v) {
                if (on_change) on_change(v);
              },
              close);
        } else if constexpr (std::is_same_v<T, logic::MultiSelectItem>) {
          // The list is not handed the close function, so picking one option leaves the popover
          // open for the next. The range inputs and the segmented control below are not handed it
          // either.
          MultiSelectSpec spec;
          spec.options = it.options;
          spec.selection = it.selected;
          spec.on_change = [on_change = it.on_change](std::vector<std::string> v) {
            if (on_change) on_change(v);
          };
          spec.option_count = it.options.size();
          return multi_select_list(std::move(spec));
        } else if constexpr (std::is_same_v<T, logic::RangeItem>) {
          return min_max_inputs(it);
        } else if constexpr (std::is_same_v<T, logic::SegmentedItem>) {
          return segmented_control(it.labels, it.index);
        } else if constexpr (std::is_same_v<T, logic::CustomChipItem<QWidget*>>) {
          return it.content ? it.content(close) : nullptr;
        } else {
          return nullptr;
        }
      },
      item);
}

// The choice rests on whether the item's type has a title member and not on a list of kinds, so a
// new kind with a title is covered without a change here. Other kinds give an empty title.
std::string filter_item_title(const FilterItem& item) {
  return std::visit(
      [](const auto& it) -> std::string {
        if constexpr (requires { it.title; }) {
          return it.title;
        } else {
          return {};
        }
      },
      item);
}

double filter_popover_width(const FilterItem& item) {
  return std::visit(
      [](const auto& it) -> double {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, logic::ChoiceItem>)
          return logic::choice_popover_width(it.popover_width);
        if constexpr (std::is_same_v<T, logic::MultiSelectItem>) {
          return logic::multi_select_popover_width(it.popover_width);
        }
        if constexpr (std::is_same_v<T, logic::RangeItem>) return logic::kRangePopoverWidth;
        if constexpr (std::is_same_v<T, logic::SegmentedItem>) return logic::kSegmentedPopoverWidth;
        if constexpr (std::is_same_v<T, logic::CustomChipItem<QWidget*>>) return it.popover_width;
        // Reached for kinds that are not chips. The chip builder turns those away before it asks
        // for a width, so this 0 does not become a popover's width.
        return 0.0;
      },
      item);
}

// These are the kinds that have a branch in the control and width functions above. A new chip kind
// must be added in all three places: left out here, it would be taken for a plain item and dropped
// from the row as null.
bool is_filter_chip(const FilterItem& item) {
  return std::holds_alternative<logic::ChoiceItem>(item) ||
         std::holds_alternative<logic::MultiSelectItem>(item) ||
         std::holds_alternative<logic::RangeItem>(item) ||
         std::holds_alternative<logic::SegmentedItem>(item) ||
         std::holds_alternative<logic::CustomChipItem<QWidget*>>(item);
}

// A search field, a free view or a divider: what the row shows for items that are not chips.
QWidget* plain_filter_item(const FilterItem& item) {
  if (const auto* search = std::get_if<logic::SearchItem>(&item)) return search_field(*search);
  if (const auto* view = std::get_if<logic::CustomViewItem<QWidget*>>(&item)) {
    // A view without a builder gives null, which the rows skip.
    return view->build ? view->build() : nullptr;
  }
  if (const auto* pinned = std::get_if<logic::PinnedViewItem<QWidget*>>(&item)) {
    return pinned->build ? pinned->build() : nullptr;
  }
  if (std::holds_alternative<logic::DividerItem>(item)) {
    auto* rule = vertical_divider();
    rule->setObjectName(QStringLiteral("filter-divider"));
    return rule;
  }
  // Chip kinds end up here, so a caller that passes a chip gets null and must test for it.
  return nullptr;
}

}  // namespace

FilterBarView::FilterBarView() : toolkit::View(toolkit::Axis::Row) {
  // The signals are made in the view's own scope and end with it. They must exist before the two
  // derived flags below are set up, as those read the width and write the flags.
  scope().run([&] {
    width_ = reactive::create_signal(0.0);
    compact_ = reactive::create_signal(false);
    narrow_ = reactive::create_signal(false);
  });
  // Written only when a band is crossed, so the areas rebuild only then.
  toolkit::derive<bool>(this, compact_, [w = width_] { return logic::is_compact(w.get()); });
  toolkit::derive<bool>(this, narrow_, [w = width_] { return logic::is_narrow(w.get()); });
}

void FilterBarView::resizeEvent(QResizeEvent* event) {
  toolkit::View::resizeEvent(event);
  const double w = event->size().width();
  // The signal may already be disposed when a late resize comes, hence the first test. The second
  // keeps a change of height alone from waking what reads the width.
  if (width_.is_alive() && width_.get_untracked() != w) width_.set(w);
}

FilterBarView* filter_bar(FilterBarContent content, std::vector<FilterAction> actions) {
  auto* bar = new FilterBarView;
  toolkit::bind(bar, [] { return logic::filter_bar_style(); });
  bar->scope().run([&] {
    auto* left = filter_styled(toolkit::Axis::Row, [] { return logic::grow_row_style(); });
    if (auto* filters = std::get_if<FilterItems>(&content)) {
      // Only the compact flag is read as a dependency. The items are built untracked, so a signal
      // read while building them does not rebuild the whole area and throw away the field being
      // typed in.
      toolkit::dyn_child(left, [compact = bar->compact(), provide = filters->provide]() -> QWidget* {
        const bool folded = compact.get();
        return reactive::untrack([&] {
          // The items are asked for anew on each rebuild, so going from chips to the compact form
          // and back uses what the provider returns at that moment. No provider means no items.
          const std::vector<FilterItem> items = provide ? provide() : std::vector<FilterItem>{};
          return folded ? compact_filters(items) : chip_row(items);
        });
      });
    } else {
      const auto& slot = std::get<FilterCustomSlot>(content);
      // A custom slot is built once and does not follow the compact flag; its view must cope with
      // a small width itself.
      if (QWidget* view = slot.build ? reactive::untrack(slot.build) : nullptr) left->add(view);
    }
    bar->add(left);

    auto* right = filter_styled(toolkit::Axis::Row, [] {
      StyleRecord s;
      s.align_items = app::theme::AlignItems::Center;
      // The action area keeps its width as the bar gets smaller, so the filter area is the one to
      // give way.
      s.flex_shrink = 0;
      return s;
    });
    // The area may be built many times, so the actions are kept in shared storage that each build
    // reads, and are not moved into the first one.
    auto shared = std::make_shared<const std::vector<FilterAction>>(std::move(actions));
    // Worked out once, as the list of actions is constant from here on.
    const std::vector<bool> flags = logic::overflow_flags(*shared);
    toolkit::dyn_child(right, [narrow = bar->narrow(), shared, flags]() -> QWidget* {
      const bool fold = logic::actions_fold(flags, narrow.get());
      return reactive::untrack([&] { return actions_with_overflow(*shared, fold); });
    });
    bar->add(right);
  });
  return bar;
}

// Gives null for an item that is not a chip. Each function below holds its own copy of the item,
// so the chip goes on working after the caller's list is gone.
toolkit::View* filter_chip(const FilterItem& item) {
  if (!is_filter_chip(item)) return nullptr;
  FilterChipParts parts;
  parts.title = filter_item_title(item);
  parts.summary = [item] { return logic::item_summary(item); };
  parts.clear = [item] { logic::clear_item(item); };
  parts.popover_width = filter_popover_width(item);
  parts.content = [item](std::function<void()> close) { return filter_control(item, close); };
  return filter_chip_view(std::move(parts));
}

toolkit::View* chip_row(const std::vector<FilterItem>& items) {
  auto* row = filter_styled(toolkit::Axis::Flow, [] { return logic::chip_row_style(); });
  for (const FilterItem& item : items) {
    // Items keep their order; one that yields no view leaves no gap in the row.
    QWidget* view = is_filter_chip(item) ? filter_chip(item) : plain_filter_item(item);
    if (!view) continue;
    row->add(view);
    // After adding it: adding shows a child.
    if (const auto* divider = std::get_if<logic::DividerItem>(&item); divider && divider->shown)
      toolkit::show_when(view, divider->shown);
  }
  return row;
}

toolkit::View* compact_filter_button(const std::vector<FilterItem>& items) {
  // The style, the text and the popover's builder all outlive the caller's list, so they share one
  // copy of it.
  auto shared = std::make_shared<const std::vector<FilterItem>>(items);
  auto* button = filter_styled(toolkit::Axis::Row, [shared] {
    // Counted again on each style run, as is the text below, so the button follows filters changed
    // from inside its own popover.
    return logic::compact_button_style(logic::active_filter_count(*shared));
  });
  button->add(filter_icon(logic::filter_icon_svg(), [] { return logic::compact_icon_style(); }));
  auto* label = new toolkit::TextLabel;
  toolkit::bind(label, [] { return logic::compact_button_label_style(); });
  toolkit::bind_text(label,
                     [shared] { return logic::compact_button_text(logic::active_filter_count(*shared)); });
  button->add(label);
  AnchoredPopoverSpec spec;
  spec.options.max_height = 420;
  spec.width = 260;
  // The close function is ignored on purpose: the body holds several filters, and using one must
  // not close the others.
  spec.content = [shared](std::function<void()>) { return compact_popover_body(*shared); };
  attach_popover_toggle(button, std::move(spec));
  return button;
}

toolkit::View* compact_filters(const std::vector<FilterItem>& items) {
  auto* row = filter_styled(toolkit::Axis::Row, [] { return logic::chip_row_style(); });
  row->add(compact_filter_button(items));
  for (const FilterItem& item : items) {
    // Items with a place in the popover are left to the button, so none of them shows twice.
    if (logic::compact_place(item) != logic::CompactPlace::Bar) continue;
    if (QWidget* view = plain_filter_item(item)) row->add(view);
  }
  // The button keeps its natural width when the search stops growing.
  if (auto* box = qobject_cast<QBoxLayout*>(row->layout())) box->addStretch(1);
  return row;
}

toolkit::View* compact_popover_body(const std::vector<FilterItem>& items) {
  auto* body = filter_styled(toolkit::Axis::Column, [] { return logic::compact_popover_body_style(); });
  // Handed to each control in place of a real close function. A choice that would close its own
  // chip's popover thus leaves this one open.
  const std::function<void()> stay_open = [] {};
  for (const FilterItem& item : items) {
    if (logic::compact_place(item) != logic::CompactPlace::Popover) continue;
    // A free view goes in bare, without a titled section, and is skipped when it builds nothing.
    if (const auto* view = std::get_if<logic::CustomViewItem<QWidget*>>(&item)) {
      if (QWidget* built = view->build ? view->build() : nullptr) body->add(built);
      continue;
    }
    // An item whose control is null still gets its section, with the title alone.
    body->add(labeled_section(filter_item_title(item), filter_control(item, stay_open)));
  }
  return body;
}

toolkit::View* actions_with_overflow(const std::vector<FilterAction>& actions, bool fold) {
  auto* row = filter_styled(toolkit::Axis::Row, [] { return logic::actions_row_style(); });
  // The layout holds indexes into the actions, not copies, so it is valid only for this same list.
  const logic::ActionsLayout layout = logic::partition_actions(logic::overflow_flags(actions), fold);
  for (size_t i : layout.inline_actions) {
    // False tells the action to build its form for the bar; the overflow list passes true for the
    // menu form.
    if (QWidget* view = actions[i].build ? actions[i].build(false) : nullptr) row->add(view);
  }
  if (layout.more_button) {
    std::vector<FilterAction> menu;
    // Copied, because the popover's builder keeps the list and can run long after this function
    // has returned.
    for (size_t i : layout.menu_actions) menu.push_back(actions[i]);
    auto* more = filter_styled(toolkit::Axis::Row, [] { return logic::more_button_style(); });
    more->add(filter_icon(logic::more_icon_svg(), [] { return logic::more_icon_style(); }));
    AnchoredPopoverSpec spec;
    spec.options.max_height = 420;
    spec.width = 200;
    // The actions are not handed the close action: the menu stays open after one is used.
    spec.content = [menu = std::move(menu)](std::function<void()>) { return overflow_menu_list(menu); };
    attach_popover_toggle(more, std::move(spec));
    row->add(more);
  }
  return row;
}

toolkit::View* overflow_menu_list(const std::vector<FilterAction>& actions) {
  auto* list = filter_styled(toolkit::Axis::Column, [] { return logic::overflow_menu_list_style(); });
  for (const FilterAction& action : actions) {
    QWidget* view = action.build ? action.build(true) : nullptr;
    // Tested before the wrapping row is made, so an action that builds nothing leaves no empty row
    // in the list.
    if (!view) continue;
    auto* row = filter_styled(toolkit::Axis::Row, [] { return logic::overflow_menu_row_style(); });
    row->add(view);
    list->add(row);
  }
  return list;
}

// Carries a style over to the line edit inside the input, which the binding on the input itself
// does not do here; callers therefore apply the same style function twice. The effect lives in the
// input's scope and runs again when a signal the style reads changes.
void style_editor(TextInput* input, std::function<StyleRecord()> style) {
  QPointer<QLineEdit> editor(input->editor());
  input->scope().run([&] {
    reactive::create_effect([editor, style = std::move(style)] {
      const StyleRecord s = style();
      // The line edit can be destroyed before the effect is, so it is held by a guarded pointer.
      if (!editor) return;
      style_field_editor(editor, s);
      // Without a positive size the editor keeps its font as it is.
      if (s.font_size && *s.font_size > 0) {
        QFont f = editor->font();
        // Qt takes whole pixels here, so a size of 12.5 becomes 13.
        f.setPixelSize(qRound(*s.font_size));
        editor->setFont(f);
      }
    });
  });
}

toolkit::View* search_field(const logic::SearchItem& item) {
  const double width = item.width;
  auto* box = filter_styled(toolkit::Axis::Row, [width] { return logic::filter_search_box_style(width); });
  box->add(filter_icon(logic::magnifier_icon_svg(), [] { return logic::filter_search_icon_style(); }));
  TextInput* input = text_input(item.text);
  input->set_placeholder(QString::fromStdString(item.placeholder));
  input->clear_on_escape();
  toolkit::bind(
      input, [] { return logic::filter_search_input_style(); }, 1);
  style_editor(input, [] { return logic::filter_search_input_style(); });
  if (item.focus_request) {
    // The tracker has to remember earlier requests between runs of the effect, so it is shared
    // state outside the effect's body.
    auto tracker = std::make_shared<logic::FocusRequestTracker>();
    QPointer<QLineEdit> editor(input->editor());
    input->scope().run([&] {
      reactive::create_effect([tracker, editor, request = *item.focus_request] {
        // The request is observed before the editor is tested, so the signal is read on each run
        // and the effect stays subscribed to it.
        if (tracker->observe(request.get()) && editor) editor->setFocus(Qt::OtherFocusReason);
      });
    });
  }
  box->add(input);
  return box;
}

// Returns a view in both cases, so callers can add the result without a null test.
toolkit::View* affix_label(const std::optional<std::string>& text) {
  if (!text) {
    // Takes no room: the row's gap still separates it from the input.
    auto* empty = new toolkit::View(toolkit::Axis::Row);
    return empty;
  }
  auto* label = new toolkit::TextLabel(QString::fromStdString(*text));
  toolkit::bind(label, [] { return logic::affix_label_style(); });
  return label;
}

toolkit::View* labeled_number_input(reactive::Signal<std::string> value, const std::string& placeholder,
                                    const std::optional<std::string>& prefix,
                                    const std::optional<std::string>& suffix, std::function<bool()> refused) {
  auto* row = filter_styled(toolkit::Axis::Row, [] { return logic::labeled_number_row_style(); });
  row->add(affix_label(prefix));
  TextInput* input = text_input(value);
  input->set_placeholder(QString::fromStdString(placeholder));
  // Used for both the input and its inner editor, so a refused text changes the two together.
  // Without a test, no text counts as refused.
  auto style = [refused = std::move(refused)] {
    return logic::number_input_style(logic::kNumberInputWidth, refused && refused());
  };
  toolkit::bind(input, style, 1);
  style_editor(input, style);
  row->add(input);
  row->add(affix_label(suffix));
  return row;
}

toolkit::View* min_max_inputs(const logic::RangeItem& item) {
  auto* column = filter_styled(toolkit::Axis::Column, [] { return logic::min_max_column_style(); });
  auto* row = filter_styled(toolkit::Axis::Row, [] { return logic::min_max_row_style(); });
  // Makes the test for one bound. The returned function keeps its own copies of the item and the
  // signal and looks at the bound's present text each time it is called, so each field is judged
  // by what was typed in it.
  auto refused = [item](reactive::Signal<std::string> bound) {
    return [item, bound] {
      return bound.with([&](const std::string& t) { return logic::range_bound_refused(item, t); });
    };
  };
  row->add(labeled_number_input(item.min, "Min", item.prefix, item.suffix, refused(item.min)));
  auto* dash = new toolkit::TextLabel(QStringLiteral("\u2013"));
  toolkit::bind(dash, [] { return logic::range_dash_style(); });
  row->add(dash);
  row->add(labeled_number_input(item.max, "Max", item.prefix, item.suffix, refused(item.max)));
  column->add(row);
  // The note is optional and sits between the inputs and the refusal line.
  if (item.note) {
    auto* note = toolkit::label(*item.note, [] { return logic::range_note_style(); });
    note->setObjectName(QStringLiteral("range-note"));
    column->add(note);
  }
  // Said where the bound was typed; the text stays as typed.
  auto* line = live_refusal_line(
      column, [item] { return logic::range_refusal_line(item, item.min.get(), item.max.get()); },
      app::theme::refusal_line_style);
  line->setObjectName(QStringLiteral("range-refusal"));
  return column;
}

toolkit::View* labeled_section(const std::string& title, QWidget* content) {
  auto* section = filter_styled(toolkit::Axis::Column, [] { return logic::labeled_section_style(); });
  section->add(muted_label(title));
  // Null content leaves a section with only its title, so callers may pass on a control they did
  // not test.
  if (content) section->add(content);
  return section;
}

}  // namespace vek::app::ui::components
