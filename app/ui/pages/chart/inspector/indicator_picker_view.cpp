/*
 * Builds a filter field above one scroll area that holds the pane's active indicators and, below
 * them, the catalog to add from. Both lists edit the pane's indicator signal, and the active list
 * is rebuilt whole when that changes. What must outlast a rebuild (the highlighted row, the open
 * settings row, the wish to take focus) is therefore kept at picker level and handed to the rows.
 * A catalog pick first arms a helper that scrolls by as much as the growing active list pushes the
 * catalog down.
 */
#include "app/ui/pages/chart/inspector/indicator_picker_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/inspector/catalog_list.h"
#include "app/logic/pages/chart/inspector/companion_picker.h"
#include "app/logic/pages/chart/inspector/indicator_picker.h"
#include "app/logic/pages/chart/inspector/parameter_fields.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::inspector {

namespace {
namespace ins = app::inspector;
using app::components::EventFlow;
using reactive::create_signal;
using reactive::Signal;
using toolkit::Axis;
using Indicators = ins::Indicators;

// Qt reports the main Enter key and the keypad's as different keys; both count.
bool is_enter(const QKeyEvent& e) { return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter; }

// Leaving a parameter field commits it, as Enter does.
class CommitOnFocusOut final : public QObject {
 public:
  // Made a child of the editor, so it goes when the editor does and the caller can create it
  // without keeping the pointer.
  CommitOnFocusOut(QWidget* editor, ins::CommitContext c) : QObject(editor), c_(std::move(c)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Commits and then passes the event on; the base filter returns false, so the editor still
    // handles its own loss of focus.
    if (event->type() == QEvent::FocusOut) ins::commit_parameter(c_);
    return QObject::eventFilter(watched, event);
  }

 private:
  ins::CommitContext c_;
};

void set_editor_font(components::TextInput* field, double px) {
  QFont f = field->editor()->font();
  f.setPixelSize(static_cast<int>(px));
  field->editor()->setFont(f);
}

// Each field has a text signal of its own, while one error signal serves them all and feeds the
// single line below the rows. `position` is the indicator's index in the pane's list, which a
// commit needs to find its target.
QWidget* parameter_fields(std::span<const ins::IndicatorParamSpec> specs, const ins::Params& params,
                          Signal<Indicators> pane_indicators, size_t position, bool take_focus) {
  auto* column = toolkit::box(Axis::Column, ins::fields_style);
  column->setObjectName(QStringLiteral("indicator-fields-%1").arg(position));
  auto* rows = toolkit::box(Axis::Column, ins::field_rows_style);
  Signal<std::optional<std::string>> error;
  column->scope().run([&] { error = create_signal(std::optional<std::string>()); });
  // Taken by reference on purpose: the focus check below compares addresses to find the first
  // spec.
  for (const ins::IndicatorParamSpec& spec : specs) {
    Signal<std::string> text;
    // Typing changes this text only; the indicator's parameters change on a commit.
    column->scope().run([&] { text = create_signal(ins::initial_field_text(spec, params)); });
    auto* row = toolkit::box(Axis::Row, ins::field_row_style);
    row->add(toolkit::label(spec.label, ins::field_label_style));
    auto* field = components::text_input(text);
    field->setObjectName(QString::fromUtf8("indicator-field-" + std::string(spec.key)));
    toolkit::bind(field, ins::field_input_style, 1);
    const ins::CommitContext commit{spec, text, pane_indicators, position, error};
    field->set_on_key([commit](const QKeyEvent& e) {
      // Keys other than Enter go on to the editor, so typing works as usual.
      if (!is_enter(e)) return EventFlow::Continue;
      ins::commit_parameter(commit);
      return EventFlow::Stop;
    });
    new CommitOnFocusOut(field->editor(), commit);
    // Opened by the person: the first field takes what they type next.
    if (take_focus && &spec == &specs.front()) toolkit::request_focus(field->editor());
    row->add(field);
    rows->add(row);
  }
  column->add(rows);
  auto* line = toolkit::label("", [error] { return ins::field_error_style(error.get().has_value()); });
  line->setObjectName(QStringLiteral("indicator-field-error"));
  toolkit::bind_text(line, [error] { return error.get().value_or(std::string()); });
  column->add(line);
  return column;
}

// Two ways to the same setting: choosing from the list or typing a ticker. Both act on the
// indicator at `index` in the list.
QWidget* companion_symbol_picker(Signal<Indicators> list, size_t index, const std::string& current,
                                 const std::string& benchmark, const std::vector<std::string>& candidates) {
  auto* column = toolkit::box(Axis::Column, ins::companion_column_style);
  column->setObjectName(QStringLiteral("companion-picker"));
  Signal<std::string> chosen;
  Signal<std::string> typed;
  column->scope().run([&] {
    chosen = create_signal(current);
    typed = create_signal(std::string());
  });
  auto* row = toolkit::box(Axis::Row, ins::companion_row_style);
  row->add(toolkit::label("vs", ins::companion_vs_style));
  components::SelectSpec spec;
  spec.options = ins::companion_options(benchmark, candidates);
  spec.value = chosen;
  // Holds its own copy of the options, since the spec is moved into the select, and looks up the
  // label for the chosen value each time, so the trigger follows the choice.
  spec.trigger_text = [options = spec.options, chosen] {
    return app::components::current_label(options, chosen.get()).label;
  };
  spec.on_change = [list, index, chosen](const std::string& value) {
    ins::pick_companion_symbol(value, chosen, list, index);
  };
  spec.min_width = 100;
  row->add(components::select(std::move(spec)));
  column->add(row);
  auto* input = components::text_input(typed);
  input->setObjectName(QStringLiteral("companion-ticker"));
  input->set_placeholder(QString::fromUtf8("or type a ticker…"));
  toolkit::bind(input, ins::companion_input_style, 1);
  input->set_on_key([typed, list, index](const QKeyEvent& e) {
    // The helper sees every key along with whether it is Enter and tells whether it used it; an
    // unused key goes on to the field.
    return ins::companion_ticker_submit(typed, list, index, is_enter(e)) ? EventFlow::Stop
                                                                         : EventFlow::Continue;
  });
  column->add(input);
  return column;
}

// Keeps the catalog's rows where they are on screen while the Active list above them
// changes after a pick, so the next click lands on the row the person aims at: the area
// scrolls by the catalog's move, and the room below the lists grows when the content is too
// short to scroll that far.
class KeepCatalogStill final : public QObject {
 public:
  // The helper is a child of the catalog and watches its moves. It listens to the scroll range
  // too, because the content may become tall enough only after the move has been seen.
  KeepCatalogStill(QScrollArea* area, QWidget* catalog, QWidget* slack)
      : QObject(catalog), area_(area), catalog_(catalog), slack_(slack), last_y_(catalog->y()) {
    catalog->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { settle(); });
  }
  // A row of the catalog was clicked: its next move is made up for.
  void arm() { armed_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == catalog_ && event->type() == QEvent::Move) {
      // Example: the catalog moves from y 200 to 228 while the bar stands at 50. The move is 28
      // and the target 78, so the catalog stays 150 below the top of the area, as 200 - 50 and 228
      // - 78 agree.
      const int dy = catalog_->y() - last_y_;
      // Updated for unarmed moves too; otherwise the next pick would also make up for earlier
      // ones.
      last_y_ = catalog_->y();
      if (armed_ && dy != 0 && area_) {
        // One pick pays for one move. Later moves, such as a settings row opening above, leave the
        // scroll alone until the next pick.
        armed_ = false;
        target_ = std::max(area_->verticalScrollBar()->value() + dy, 0);
        settle();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // May run several times for one pick, from the move and from each change of range, and does
  // nothing once the target is reached or the area is gone.
  void settle() {
    if (!target_ || !area_) return;
    QScrollBar* bar = area_->verticalScrollBar();
    // The bar clamps values above its maximum, so the target counts as reached only when the range
    // covers it.
    if (bar->maximum() >= *target_) {
      bar->setValue(*target_);
      target_.reset();
      return;
    }
    // The content has laid out and still cannot scroll so far: room below makes up the rest.
    if (slack_ && area_->widget() && area_->widget()->height() >= area_->widget()->sizeHint().height())
      slack_->setMinimumHeight(slack_->minimumHeight() + (*target_ - bar->maximum()));
    // Goes as far as it can for now and keeps the target. With a target of 78 and a maximum of 60,
    // 18 more of room is added below; the range change that follows calls this again, which then
    // sets 78 and clears the target.
    bar->setValue(std::min(*target_, bar->maximum()));
  }

  QPointer<QScrollArea> area_;
  QPointer<QWidget> catalog_;
  QPointer<QWidget> slack_;
  int last_y_ = 0;
  bool armed_ = false;
  // None while no pick waits for its scroll position.
  std::optional<int> target_;
};

// Copied into the rows' handlers. The signals and the focus flag are shared between the copies, so
// a flag raised by one row's gear is seen by the fields built later.
struct RowContext {
  Signal<Indicators> pane_indicators;
  Signal<std::optional<size_t>> highlighted_row;
  Signal<ins::ParamRows> expanded_row;
  // Set as a gear or a request opens a row's settings, taken by the fields it builds; a
  // rebuild after an edit leaves the focus where the person put it.
  std::shared_ptr<bool> focus_fields = std::make_shared<bool>(false);
};

// Returns the bare header for a kind without parameters, otherwise a stack of the header, the slot
// for the settings and, for a rolling correlation, the companion picker. `index` is the position
// when the row was built; a change of the list rebuilds the rows, which keeps it in step.
QWidget* picker_indicator_row(const RowContext& c, const core::IndicatorInstance& instance, size_t index,
                              const std::string& benchmark, const std::vector<std::string>& labels) {
  const std::span<const ins::IndicatorParamSpec> specs = ins::param_specs(instance.kind);
  const bool correlation = instance.kind == core::IndicatorKind::RollingCorrelation;

  auto* header = toolkit::box(Axis::Row, [highlighted = c.highlighted_row, index] {
    // An empty highlight equals no index, so no row is marked then.
    return ins::row_header_style(highlighted.get() == index);
  });
  header->setObjectName(QStringLiteral("indicator-row-%1").arg(index));
  header->add(
      toolkit::box(Axis::Row, [colour = ins::swatch_color(instance)] { return ins::swatch_style(colour); }));
  auto* title = toolkit::label(ins::indicator_name(instance), ins::row_title_style);
  title->setObjectName(QStringLiteral("indicator-title"));
  header->add(title);
  if (!specs.empty()) {
    auto* gear = toolkit::label("\u2699", ins::gear_style);
    gear->setObjectName(QStringLiteral("indicator-gear-%1").arg(index));
    // The flag is raised before the toggle, because the toggle is what rebuilds the settings slot
    // that takes it.
    gear->set_on_click([rows = c.expanded_row, index, focus = c.focus_fields] {
      *focus = true;
      return ins::toggle_param_row(rows, index);
    });
    header->add(gear);
  } else {
    // Stands in for the gear, so the header has the same number of cells with and without
    // settings.
    header->add(new toolkit::View);
  }
  auto* toggle_slot = new toolkit::View(Axis::Row);
  toolkit::dyn_child(toggle_slot, [list = c.pane_indicators, index]() -> QWidget* {
    // The label names what a click will do: a visible indicator offers "hide", a hidden one
    // "show".
    const bool visible = ins::row_visible(list, index);
    auto* toggle = toolkit::label(visible ? "hide" : "show", ins::visibility_toggle_style);
    toggle->setObjectName(QStringLiteral("indicator-visibility-%1").arg(index));
    toggle->set_on_click([list, index] { return ins::toggle_edited_visibility(list, index); });
    return toggle;
  });
  header->add(toggle_slot);
  auto* remove = toolkit::label("\u00D7", ins::remove_style);
  remove->setObjectName(QStringLiteral("indicator-remove-%1").arg(index));
  // The highlight and the open settings row are stored as indexes, so they go along with the
  // removal: taking out row 1 turns the old row 2 into row 1.
  remove->set_on_click([c, index] {
    return ins::remove_edited_indicator(c.pane_indicators, index, c.highlighted_row, c.expanded_row);
  });
  header->add(remove);
  if (specs.empty()) return header;

  auto* stack = toolkit::box(Axis::Column, ins::full_width_style);
  stack->add(header);
  auto* fields_slot = toolkit::box(Axis::Column, ins::full_width_style);
  // The parameters are captured by value, because this builder runs again after the function has
  // returned.
  toolkit::dyn_child(fields_slot, [c, index, specs, params = instance.params]() -> QWidget* {
    // All rows compare the same signal with their own index, so at most one shows its fields, and
    // opening one closes another.
    if (ins::open_param_row(c.expanded_row.get()) != index) return new toolkit::View;
    // Takes the flag and clears it in one step, so the next rebuild finds false and leaves the
    // focus alone.
    const bool take_focus = std::exchange(*c.focus_fields, false);
    // Building the fields reads signals of its own; tracking them here would replace the fields
    // under the person's hands.
    return reactive::untrack(
        [&] { return parameter_fields(specs, params, c.pane_indicators, index, take_focus); });
  });
  stack->add(fields_slot);
  if (correlation)
    stack->add(companion_symbol_picker(c.pane_indicators, index,
                                       ins::companion_symbol(instance.params, benchmark), benchmark, labels));
  return stack;
}

// A click anywhere on the row adds the indicator, except on the info mark. The disabled state
// reaches the styles here and travels to the add helper within the context; the handler itself
// does not test it.
QWidget* catalog_row(const ins::CatalogRowContext& c, const ins::IndicatorCatalogEntry& entry,
                     const std::function<void()>& on_pick) {
  auto* row = toolkit::box(Axis::Row, [disabled = c.disabled] { return ins::catalog_row_style(disabled); });
  row->setObjectName(QString::fromUtf8("catalog-row-" + std::string(entry.abbreviation)));
  auto* text = toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord s;
    s.flex_grow = 1;
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  text->add(
      toolkit::label(entry.abbreviation, [d = c.disabled] { return ins::catalog_abbreviation_style(d); }));
  text->add(toolkit::label(entry.name, [d = c.disabled] { return ins::catalog_name_style(d); }));
  row->add(text);
  auto* info = toolkit::label("i", ins::info_button_style);
  info->set_alignment(Qt::AlignCenter);
  info->setObjectName(QString::fromUtf8("catalog-info-" + std::string(entry.abbreviation)));
  info->set_on_click([docs = c.documentation_kind, kind = entry.kind] {
    ins::open_documentation(docs, kind);
    // Without the stop the click would go on to the row and add the indicator whose description
    // was asked for.
    return EventFlow::Stop;
  });
  row->add(info);
  row->add(toolkit::label("+", [d = c.disabled] { return ins::add_glyph_style(d); }));
  row->set_on_click([c, kind = entry.kind, target = entry.default_target, on_pick] {
    // Must come before the add: the add makes the active list grow, and the helper has to be armed
    // when the resulting move arrives.
    if (on_pick) on_pick();
    ins::add_catalog_indicator(c, kind, target);
    return EventFlow::Stop;
  });
  return row;
}

QWidget* catalog_list(const ins::CatalogRowContext& c, const std::string& filter,
                      const std::function<void()>& on_pick) {
  const std::vector<ins::CatalogGroupBlock> groups = ins::catalog_groups(filter);
  // A filter that matches nothing gives a message in place of the list, so the area does not look
  // broken or still loading.
  if (groups.empty()) {
    auto* box = toolkit::box(Axis::Column, ins::full_width_style);
    box->add(toolkit::label("No matching indicators", ins::no_match_style));
    return box;
  }
  auto* list = toolkit::box(Axis::Column, ins::full_width_style);
  list->setObjectName(QStringLiteral("indicator-catalog"));
  for (const ins::CatalogGroupBlock& g : groups) {
    auto* block = toolkit::box(Axis::Column, ins::full_width_style);
    block->add(toolkit::label(ins::group_name(g.group), ins::group_heading_style));
    auto* rows = toolkit::box(Axis::Column, ins::full_width_style);
    for (const ins::IndicatorCatalogEntry& e : g.entries) rows->add(catalog_row(c, e, on_pick));
    block->add(rows);
    list->add(block);
  }
  return list;
}
}  // namespace

// Creates the shared signals first, then the filter, the notice and the two lists, and wraps the
// lists in the scroll area at the end. The filter and the notice stay outside it, so they remain
// in view while the lists scroll.
QWidget* indicator_picker(const PickerArgs& args) {
  namespace ins = app::inspector;
  using reactive::create_signal;
  using toolkit::Axis;

  auto* picker = toolkit::box(Axis::Column, ins::picker_style);
  picker->setObjectName(QStringLiteral("indicator-picker"));
  reactive::Signal<std::string> filter_text;
  reactive::Signal<std::optional<size_t>> highlighted_row;
  reactive::Signal<ins::ParamRows> expanded_row;
  picker->scope().run([&] {
    filter_text = create_signal(std::string());
    highlighted_row = create_signal(std::optional<size_t>());
    expanded_row = create_signal(ins::ParamRows{});
  });
  // A scheduler from the arguments wins; otherwise the current UI context supplies one. It stays
  // null if there is neither.
  std::shared_ptr<app::animation::Scheduler> scheduler = args.scheduler;
  if (!scheduler)
    if (const auto* ctx = app::ui_context::current()) scheduler = ctx->scheduler;

  auto* filter = components::text_input(filter_text);
  filter->setObjectName(QStringLiteral("indicator-filter"));
  filter->set_placeholder(QStringLiteral("Filter indicators..."));
  filter->clear_on_escape();
  toolkit::bind(filter, ins::filter_field_style, 1);
  set_editor_font(filter, 13);
  picker->add(filter);
  // Each opening of the inspector puts the cursor in the filter.
  QPointer<QLineEdit> editor(filter->editor());
  picker->scope().run([&] {
    reactive::create_effect([open = args.inspector_open, editor] {
      // Runs on each change of the flag and acts only on opening; closing passes through without
      // touching the focus.
      if (!open.get() || !editor) return;
      // Deferred: the panel may not be shown yet when it opens.
      QTimer::singleShot(0, editor, [editor] {
        if (editor) editor->setFocus(Qt::OtherFocusReason);
      });
    });
  });

  // A request from elsewhere (the palette's "Configure Pane Indicator…") opens that row's
  // settings as its gear would.
  const RowContext rows{args.pane_indicators, highlighted_row, expanded_row};
  if (args.edit_request)
    picker->scope().run([&] {
      reactive::create_effect([request = *args.edit_request, expanded_row, list = args.pane_indicators,
                               focus = rows.focus_fields] {
        // While no request is pending the list is not read, so ordinary edits do not run this
        // effect. With row 2 wanted and an empty list, it returns with the request kept and runs
        // again when the list is written; three entries are then enough.
        const std::optional<size_t> wanted = request.get();
        // The list may reach a tab built just now a moment later: the request waits for it.
        if (!wanted || *wanted >= list.get().size()) return;
        reactive::untrack([&] {
          *focus = true;
          expanded_row.set(ins::ParamRows{true, *wanted});
          // Cleared last, once the row is set to open, so each request is served once. Removing
          // the same row later and adding another does not reopen it.
          request.set(std::nullopt);
        });
      });
    });

  auto* notice_slot = toolkit::box(Axis::Column, ins::full_width_style);
  toolkit::dyn_child(notice_slot, [multi = args.multi_symbol_pane]() -> QWidget* {
    if (!multi.get()) return new toolkit::View;
    auto* box = toolkit::box(Axis::Column, ins::notice_box_style);
    box->setObjectName(QStringLiteral("indicator-notice"));
    box->add(toolkit::label(ins::kMultiSymbolNotice, ins::notice_text_style));
    return box;
  });
  picker->add(notice_slot);

  auto* lists = toolkit::box(Axis::Column, ins::picker_lists_style);
  auto* active_slot = toolkit::box(Axis::Column, ins::full_width_style);
  toolkit::dyn_child(active_slot, [args, rows]() -> QWidget* {
    // Reads the indicators, the companion labels and the benchmark for the whole slot; the rows
    // below work on this one set of values.
    const ins::PickerInputs in =
        ins::picker_inputs(args.pane_indicators, args.companion_labels, args.benchmark_symbol);
    if (in.indicators.empty()) return new toolkit::View;
    // Signals read inside the rows, such as the highlight, must not cause the entire active list
    // to be rebuilt.
    return reactive::untrack([&]() -> QWidget* {
      auto* container = toolkit::box(Axis::Column, ins::active_container_style);
      container->setObjectName(QStringLiteral("indicator-active"));
      container->add(toolkit::label("Active", ins::active_heading_style));
      auto* stack = toolkit::box(Axis::Column, ins::full_width_style);
      for (size_t i = 0; i < in.indicators.size(); ++i)
        stack->add(picker_indicator_row(rows, in.indicators[i], i, in.benchmark, in.companion_labels));
      container->add(stack);
      return container;
    });
  });
  lists->add(active_slot);
  auto* catalog_slot = toolkit::box(Axis::Column, ins::full_width_style);
  // The catalog's rows need the pick callback before the scroll area and the helper exist. The
  // shared holder closes that gap: it is empty now, filled at the end, and turns null if the
  // helper is destroyed first.
  auto still = std::make_shared<QPointer<KeepCatalogStill>>();
  const std::function<void()> on_pick = [still] {
    if (*still) (*still)->arm();
  };
  toolkit::dyn_child(catalog_slot, [args, filter_text, highlighted_row, scheduler, on_pick]() -> QWidget* {
    // The filter text and the multi-symbol flag are the two reasons to rebuild the catalog. An
    // added indicator is not one, so the row just clicked stays the same widget.
    const std::string filter = filter_text.get();
    const bool multi = args.multi_symbol_pane.get();
    return reactive::untrack([&] {
      const ins::CatalogRowContext c{args.pane_indicators, highlighted_row, args.documentation_kind, multi,
                                     scheduler};
      return catalog_list(c, filter, on_pick);
    });
  });
  lists->add(catalog_slot);
  // Room the lists leave stays below them.
  auto* rest = toolkit::box(Axis::Column, [] {
    app::theme::StyleRecord r;
    r.height = app::theme::Length::percent(100);
    return r;
  });
  // Also serves as the helper's slack: its minimum height is raised when the content is too short
  // for the scroll position wanted.
  lists->add(rest);
  // The helper made next watches the catalog's slot and not the list inside it, because the list
  // is replaced with each change of the filter while the slot stays.
  QScrollArea* scroll = toolkit::controls_scroll_area(lists);
  *still = new KeepCatalogStill(scroll, catalog_slot, rest);
  scroll->setObjectName(QStringLiteral("indicator-scroll"));
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  picker->add(scroll);
  return picker;
}

}  // namespace vek::app::ui::inspector
