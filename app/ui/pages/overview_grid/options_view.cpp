/*
 * Builds the popover that edits one card's options: it resolves the target card, lays a backdrop
 * and a panel over the page, and turns each option spec into a control. A control starts from the
 * value it is given, keeps its state in local signals, and writes changes to the widget's options
 * or, for number and config choices, to the window's config. The symbols control shares one
 * context between its list, entry field, results and suggestions. The panel's measured height
 * feeds back into its placement. Clearing the target signal closes the popover.
 */
#include "app/ui/pages/overview_grid/options_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/select.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/options.h"
#include "app/logic/pages/overview_grid/options_panel.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/click_through.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "core/unicode.h"

namespace vek::app::ui::overview_grid {

namespace {
namespace logic = app::overview_grid;
namespace opt = app::overview_grid::options;
using app::components::EventFlow;
using app::components::SelectOption;
using app::theme::StyleRecord;
using catalog::CardOptionKind;
using catalog::CardOptionSpec;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

// Where a control writes: the widget's options, through the window state.
struct OptionTarget {
  // Held by value, so click handlers can copy the whole target and go on writing after the
  // function that built the control has returned.
  state::AppState state;
  std::string widget_id;
  std::string key;
};

// For controls that build their JSON value themselves; text and list options go through the
// ready-made writers in ops instead.
void store(const OptionTarget& t, core::json::Value value) {
  logic::ops::set_widget_option(t.state, t.widget_id, t.key, std::move(value));
}

// The root over the page: the backdrop fills it, the panel keeps the size its content asks
// for (up to its cap) and reports every new height.
class PopoverRoot final : public toolkit::View {
 public:
  PopoverRoot() : View(toolkit::Axis::Column) {}
  // Connects the root to its parts. Until this runs the pointers are null and resizes touch
  // neither part; afterwards the filter lets the root see the panel's layout and resize events.
  void set_parts(QWidget* backdrop, toolkit::View* panel, reactive::Signal<double> height) {
    backdrop_ = backdrop;
    panel_ = panel;
    height_ = height;
    panel->installEventFilter(this);
  }

 protected:
  // The backdrop is in no layout, so it has to be given the root's full rectangle by hand on each
  // resize. Lowering it again keeps it beneath the panel, which must receive its own presses.
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    if (backdrop_) {
      backdrop_->setGeometry(rect());
      backdrop_->lower();
    }
    fit();
  }
  // A layout request means the panel's content changed, so the panel is fitted again; the resize
  // that may follow reports its top and bottom edges. A panel at y 40 with height 300 reports 40
  // and 340. The event is only observed here and goes on to the base class.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && panel_) {
      if (event->type() == QEvent::LayoutRequest) fit();
      if (event->type() == QEvent::Resize)
        logic::track_popover_height(height_, panel_->y(), panel_->y() + panel_->height());
    }
    return View::eventFilter(watched, event);
  }

 private:
  // Resizes the panel to its size hint. This can raise a Resize event on the panel, which is how a
  // new height reaches the signal.
  void fit() {
    if (panel_) panel_->adjustSize();
  }

  // Guarded pointers: each turns null when its widget is destroyed, so a late resize or event
  // finds nothing to touch.
  QPointer<QWidget> backdrop_;
  QPointer<toolkit::View> panel_;
  reactive::Signal<double> height_;
};

// A caption over a control, in a block.
toolkit::View* captioned_block(std::string_view caption, QWidget* control, double gap = 5) {
  // The gap is captured by value because the style function is kept and called later. A null
  // control leaves a block with only its caption.
  auto* block = box(toolkit::Axis::Column, [gap] { return opt::option_block_style(gap); });
  block->add(option_caption(std::string(caption)));
  if (control) block->add(control);
  return block;
}

// The options are read once, with an empty text when the key has no value. From then on the local
// signal carries the choice, and on_change writes it to the widget.
QWidget* select_control(const OptionTarget& t, const logic::WidgetOptions& options,
                        const CardOptionSpec& spec) {
  std::vector<SelectOption> choices = opt::select_choices(spec);
  auto value = reactive::create_signal(logic::widget_option_text(options, spec.key, ""));
  components::SelectSpec select;
  select.options = choices;
  select.value = value;
  // Reading the signal here makes the trigger's text follow each new choice; the choices are
  // copied because the function outlives this call.
  select.trigger_text = [choices, value] {
    return app::components::current_label(choices, value.get()).label;
  };
  select.on_change = logic::ops::set_widget_option_text(t.state, t.widget_id, t.key);
  select.min_width = opt::kSelectMinWidth;
  return captioned_block(spec.label, components::select(std::move(select)));
}

// Only the switch itself takes the click; the label beside it is plain text.
QWidget* toggle_control(const OptionTarget& t, const logic::WidgetOptions& options,
                        const CardOptionSpec& spec) {
  auto on = reactive::create_signal(opt::toggle_value(options, spec.key));
  auto* row = box(toolkit::Axis::Row, opt::toggle_row_style);
  row->add(label(spec.label, logic::primary_12_label_style));
  row->add(toolkit::grow_spacer());
  toolkit::View* track = components::toggle_switch(on);
  track->setObjectName(QStringLiteral("overview-option-switch"));
  track->set_on_click([t, on] {
    const bool next = !on.get_untracked();
    // The local signal is set first, so the switch shows the new state without waiting for the
    // stored options to come back. The next value is read untracked, since a click handler has no
    // need to subscribe.
    on.set(next);
    core::json::Value flag;
    // The kind has to be set along with the boolean, because it tells which member of the JSON
    // value counts.
    flag.kind = core::json::Value::Kind::Bool;
    flag.boolean = next;
    store(t, std::move(flag));
    return EventFlow::Stop;
  });
  row->add(track);
  return row;
}

// A check column and a label; `checked` is read in a binding.
toolkit::View* check_row(std::string_view text, std::function<std::string()> checked,
                         std::function<void()> click) {
  // The mark starts empty and is filled by the binding, so a change in the selection updates the
  // mark without building the row again.
  auto* row = box(toolkit::Axis::Row, opt::multi_select_row_style);
  auto* mark = label("", opt::check_mark_style);
  toolkit::bind_text(mark, std::move(checked));
  row->add(mark);
  row->add(label(text, opt::choice_label_style));
  row->set_on_click([click = std::move(click)] {
    click();
    return EventFlow::Stop;
  });
  return row;
}

// One selection signal is shared by all the rows. A click toggles its value in that list and
// passes the writer along, so the stored option is the whole list and not a single flag per
// choice.
QWidget* multi_select_control(const OptionTarget& t, const logic::WidgetOptions& options,
                              const CardOptionSpec& spec) {
  auto selection = reactive::create_signal(logic::widget_option_list(options, spec.key));
  const logic::ops::ListWriter write = logic::ops::set_widget_option_list(t.state, t.widget_id, t.key);
  auto* rows = box(toolkit::Axis::Column, opt::full_width_style);
  for (const SelectOption& choice : opt::select_choices(spec)) {
    // Both handlers copy the choice's value, because the vector being looped over is a temporary
    // that ends with the loop.
    rows->add(check_row(
        choice.label,
        [selection, value = choice.value] { return logic::choice_mark(selection.get(), value); },
        [selection, write, value = choice.value] { opt::toggle_in_list(selection, value, write); }));
  }
  return captioned_block(spec.label, rows);
}

// A heading only separates groups of controls: it needs no target and writes nothing.
QWidget* heading_control(const CardOptionSpec& spec) {
  auto* heading = label(spec.label, opt::heading_style);
  heading->setObjectName(QStringLiteral("overview-option-heading"));
  return heading;
}

// Commits when the field's editor loses the keyboard focus.
class BlurCommit final : public QObject {
 public:
  // The editor is both parent and watched object, so this helper needs no other owner and is
  // deleted with the field it serves.
  BlurCommit(QWidget* editor, opt::NumberSettingField field) : QObject(editor), field_(std::move(field)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Focus can also be lost while the popover is being taken down, when the field's signals may
    // already be gone. Both are checked before the commit reads them.
    if (event->type() == QEvent::FocusOut && field_.text.is_alive() && field_.accepted.is_alive())
      opt::number_field_blur(field_);
    return QObject::eventFilter(watched, event);
  }

 private:
  opt::NumberSettingField field_;
};

// Edits a config value, not a widget option, which is why it takes the window state and no
// OptionTarget.
QWidget* number_control(const state::AppState& s, const CardOptionSpec& spec) {
  const std::string initial = reactive::untrack(
      [&] { return opt::number_field_text(s.prefs.config.get_untracked(), spec.config_key, spec.decimals); });
  // The typed text and the accepted text start out equal, so the field opens with nothing to
  // commit. With an empty config entry both hold whatever number_field_text gives for it.
  opt::NumberSettingField field{std::string(spec.config_key),
                                std::string(spec.label),
                                reactive::create_signal(initial),
                                s.prefs.config,
                                reactive::create_signal(initial),
                                spec.decimals,
                                spec.clearable,
                                {}};
  // The file is written by the window's config writer; a failure comes back to the field.
  field.post = s.shared ? s.shared->config_writes : nullptr;
  // Without the shared window part both pointers stay null.
  field.answer = s.shared ? s.shared->window_work : nullptr;
  // There are two ways to commit: key presses go to number_field_enter, and losing the focus goes
  // to number_field_blur through BlurCommit. Both work on copies of the field that refer to the
  // same signals.
  components::TextInput* input = components::form_field(
      field.text, text_of(spec.placeholder),
      [field](const app::keymap::KeyPress& press) { return opt::number_field_enter(press, field); });
  input->setObjectName(QStringLiteral("overview-option-number"));
  toolkit::bind(input, opt::number_input_style, 2);
  // The pointer isn't kept, because the editor owns the new object.
  new BlurCommit(input->editor(), field);
  return captioned_block(spec.label, input);
}

// Looks like a plain select, but the choice is written to the config key of the spec, so it isn't
// tied to the one widget whose popover is open.
QWidget* config_select_control(const state::AppState& s, const CardOptionSpec& spec) {
  // The config is copied once, untracked. Choices and current value come from the same copy and
  // therefore agree, but a later config change doesn't alter this open control.
  const core::config::LayeredConfig config = s.prefs.config.get_untracked();
  std::vector<SelectOption> choices = opt::config_select_choices(config, spec);
  const std::string current = reactive::untrack([&] { return opt::config_choice_value(config, spec); });
  auto value = reactive::create_signal(current);
  const opt::ConfigChoiceField field{std::string(spec.config_key),
                                     spec.numeric,
                                     value,
                                     s.prefs.config,
                                     {},
                                     s.shared ? s.shared->config_writes : nullptr};
  components::SelectSpec select;
  select.options = choices;
  select.value = value;
  select.trigger_text = [choices, value] {
    return app::components::current_label(choices, value.get()).label;
  };
  select.on_change = [field](const std::string& chosen) { opt::write_config_choice(field, chosen); };
  select.min_width = opt::kSelectMinWidth;
  return captioned_block(spec.label, components::select(std::move(select)));
}

// Reads the option by the fixed key "metric" and writes it by the target's key. The two agree
// because option_control comes here only when the spec's key is "metric".
QWidget* metric_chooser(const OptionTarget& t, const logic::WidgetOptions& options,
                        const CardOptionSpec& spec) {
  auto value = reactive::create_signal(logic::widget_option_text(options, "metric", ""));
  auto* trigger = box(toolkit::Axis::Row, opt::metric_trigger_style);
  trigger->setObjectName(QStringLiteral("overview-metric-chooser"));
  auto* text = label("", app::components::select_trigger_text_style);
  text->setObjectName(QStringLiteral("overview-metric-chooser-text"));
  toolkit::bind_text(text, [value] { return opt::metric_trigger_text(value.get()); });
  trigger->add(text);
  trigger->add(label("\u25be", app::components::select_caret_style));

  // The trigger's position, its size and the id of the open overlay. An empty id means that the
  // list is closed.
  const app::components::AnchorTrack track{reactive::create_signal(app::components::PopoverPoint{}),
                                           reactive::create_signal(app::components::PopoverSize{}),
                                           reactive::create_signal(std::optional<uint64_t>())};
  QPointer<components::AnchorWatch> watch(new components::AnchorWatch(trigger, track));
  const auto choices = reactive::create_signal(opt::metric_chooser_options());
  QPointer<toolkit::View> guard(trigger);
  // One click handler both opens and closes the list. The trigger and its watch are held by
  // guarded pointers, since the handler itself doesn't keep them alive.
  trigger->set_on_click([guard, watch, track, value, t, choices] {
    if (!guard) return EventFlow::Stop;
    // With an overlay id present the click closes the list and stops there, so a second click on
    // the trigger doesn't open another one. The host is looked up from the trigger's window and
    // checked again when the overlay is removed.
    if (track.open.get_untracked()) {
      QPointer<toolkit::OverlayHost> host(toolkit::OverlayHost::find(guard->window()));
      app::components::close_overlay(track.open, [host](uint64_t id) {
        if (host) host->remove(id);
      });
      return EventFlow::Stop;
    }
    components::SearchSelectSpec list;
    list.options = choices;
    list.value = value;
    // The list writes the stored option through this and gets the same value signal that the
    // trigger's text reads.
    list.on_change = logic::ops::set_widget_option_text(t.state, t.widget_id, t.key);
    list.placeholder = std::string(opt::kMetricSearchPlaceholder);
    list.max_list_height = opt::kMetricListHeight;
    list.min_width = opt::kSelectMinWidth;
    if (watch) watch->follow();
    // The open signal is handed over so that the next click on the trigger can tell that the list
    // is showing.
    components::open_search_select(guard, track.open, std::move(list));
    if (watch) watch->opened();
    return EventFlow::Stop;
  });
  return captioned_block(spec.label, trigger);
}

// An empty list stands for all accounts, so the first row clears the selection instead of adding
// every id. With nothing chosen that row carries the mark; with one account chosen only that
// account's row does.
QWidget* accounts_option(const OptionTarget& t, const logic::WidgetOptions& options) {
  // Read once and untracked: accounts that arrive while the popover is open don't appear in it
  // until it is built again.
  const std::vector<SelectOption> accounts = reactive::untrack([&] {
    return opt::account_choices(t.state.portfolio.portfolio_snapshot.get_untracked(),
                                t.state.portfolio.accounts.get_untracked());
  });
  auto selection = reactive::create_signal(logic::widget_option_list(options, t.key));
  const logic::ops::ListWriter write = logic::ops::set_widget_option_list(t.state, t.widget_id, t.key);
  auto* rows = box(toolkit::Axis::Column, opt::full_width_style);
  toolkit::View* all = check_row(
      opt::kAllAccounts, [selection] { return logic::empty_selection_mark(selection.get()); },
      [selection, write] { opt::clear_list(selection, write); });
  all->setObjectName(QStringLiteral("overview-accounts-all"));
  rows->add(all);
  for (const SelectOption& account : accounts) {
    toolkit::View* row = check_row(
        account.label, [selection, id = account.value] { return logic::choice_mark(selection.get(), id); },
        [selection, write, id = account.value] { opt::toggle_in_list(selection, id, write); });
    row->setObjectName(QStringLiteral("overview-account-row"));
    rows->add(row);
  }
  return captioned_block("Accounts", rows);
}

// --- the symbols option ---------------------------------------------------------------

struct SymbolsContext {
  // Shared by pointer between the rows, the entry field and both result views, so each handler
  // keeps it alive. The struct is const, yet its signals can still be set: they are handles to
  // shared state.
  logic::ops::SymbolEntry entry;
  reactive::Signal<std::vector<opt::SymbolHit>> hits;
  reactive::Signal<opt::SymbolNames> names;
};

// Shows one chosen symbol with its name and the up, down and remove buttons. The row never edits
// the list itself; it passes the chosen signal and the writer to the matching operation.
QWidget* chosen_symbol_row(const std::shared_ptr<const SymbolsContext>& c, const std::string& symbol) {
  auto* row = box(toolkit::Axis::Row, opt::chosen_row_style);
  row->setObjectName(QStringLiteral("overview-chosen-symbol"));
  row->add(label(symbol, opt::chosen_symbol_style));
  auto* name = label("", opt::chosen_name_style);
  name->set_max_lines(1);
  // The name is bound and not read once, because the names may become known only after the row is
  // there.
  toolkit::bind_text(name, [names = c->names, symbol] { return opt::symbol_name_text(names.get(), symbol); });
  row->add(name);
  using Move =
      void (*)(std::string_view, reactive::Signal<std::vector<std::string>>, const logic::ops::ListWriter&);
  // The three buttons differ only in text, style, action and object name. The lambda uses the row
  // by reference while this function runs, but the click handler inside it captures copies, as it
  // stays on after the return.
  const auto button = [&](std::string_view text, std::function<StyleRecord()> style, Move action,
                          const char* object) {
    auto* b = label(text, std::move(style));
    b->setObjectName(QString::fromLatin1(object));
    b->set_on_click([c, symbol, action] {
      action(symbol, c->entry.chosen, c->entry.store);
      return EventFlow::Stop;
    });
    row->add(b);
  };
  button("\u2191", logic::reorder_arrow_style, &logic::ops::move_symbol_up, "overview-symbol-up");
  button("\u2193", logic::reorder_arrow_style, &logic::ops::move_symbol_down, "overview-symbol-down");
  button("\u00d7", opt::remove_symbol_style, &logic::ops::remove_symbol_from_option,
         "overview-symbol-remove");
  return row;
}

// These three reads are tracked and decide when the view is built again: new text, new hits or a
// moved highlight. What follows is untracked, so building the rows adds no other dependency.
QWidget* symbol_results_view(const std::shared_ptr<const SymbolsContext>& c) {
  const std::string query = c->entry.query.get();
  const std::vector<opt::SymbolHit> hits = c->hits.get();
  const size_t highlighted = c->entry.highlighted.get();
  return reactive::untrack([&]() -> QWidget* {
    switch (opt::symbol_results(query, hits.size())) {
      // An empty view is returned in place of a null pointer, so the caller has a widget in every
      // case.
      case opt::SymbolResults::Nothing: return new toolkit::View;
      case opt::SymbolResults::NoMatches: {
        auto* none = label(opt::kNoSymbolMatches, opt::no_matches_style);
        none->setObjectName(QStringLiteral("overview-symbol-no-matches"));
        return none;
      }
      case opt::SymbolResults::Rows: break;
    }
    auto* list = box(toolkit::Axis::Column, opt::full_width_style);
    // The smaller of the two bounds the loop, so a short hit list is never read past its end and a
    // long one is cut at the cap.
    const size_t shown = std::min(hits.size(), opt::kShownSymbolHits);
    for (size_t i = 0; i < shown; ++i) {
      const opt::SymbolHit& hit = hits[i];
      // The highlight counts from zero in the hit list, so 0 lights the first row. An index at or
      // beyond the shown count lights none.
      const bool lit = i == highlighted;
      auto* row = box(toolkit::Axis::Row, [lit] { return opt::hit_row_style(lit); });
      row->setObjectName(QStringLiteral("overview-symbol-hit"));
      row->add(label(hit.symbol, opt::hit_symbol_style));
      auto* name = label(hit.name, opt::hit_name_style);
      name->set_max_lines(1);
      row->add(name);
      row->add(label(hit.subtext.value_or(""), opt::hit_subtext_style));
      // The symbol is copied, because the hits are a local vector. Clicking a hit adds it through
      // the same entry that the keyboard handler works on.
      row->set_on_click([c, symbol = hit.symbol] {
        logic::ops::add_symbol_to_option(c->entry, symbol);
        return EventFlow::Stop;
      });
      list->add(row);
    }
    return list;
  });
}

// Depends on the query and on the chosen list, so adding or removing a symbol renews the
// suggestions as well as typing does.
QWidget* symbol_suggestions_view(const std::shared_ptr<const SymbolsContext>& c) {
  const std::string query = c->entry.query.get();
  const std::vector<std::string> chosen = c->entry.chosen.get();
  return reactive::untrack([&]() -> QWidget* {
    const std::vector<opt::SymbolSuggestion> offered = opt::symbol_suggestions(query, chosen);
    if (offered.empty()) return new toolkit::View;
    auto* column = box(toolkit::Axis::Column, logic::suggestions_column_style);
    column->add(option_caption(std::string(opt::kSuggestionsCaption)));
    for (const opt::SymbolSuggestion& offer : offered) {
      auto* line = label(offer.label, logic::suggestion_line_style);
      line->setObjectName(QStringLiteral("overview-symbol-suggestion"));
      // The handler needs its own string, since the offers end with this call.
      line->set_on_click([c, symbol = std::string(offer.symbol)] {
        logic::ops::add_symbol_to_option(c->entry, symbol);
        return EventFlow::Stop;
      });
      column->add(line);
    }
    return column;
  });
}

// Wires up the symbols control. The query signal is edited by the input and drives the hits; the
// effects turn hits into plain symbols and known symbols into names. The chosen list starts from
// the stored option and is written back by the entry's writer.
QWidget* symbols_option(const OptionTarget& t, const logic::WidgetOptions& options) {
  auto query = reactive::create_signal(std::string());
  auto hits = opt::symbol_hits(t.state, query);
  // The hits' symbols for the entry's keys, and the names the chosen rows show, each
  // written only on a change.
  auto symbols = reactive::create_signal(std::vector<std::string>{});
  reactive::create_effect([hits, symbols] {
    std::vector<std::string> next = opt::hit_symbols(hits.get());
    // The comparison reads untracked, so the effect depends on the hits alone and not on the
    // signal it sets.
    if (symbols.is_alive() && symbols.get_untracked() != next) symbols.set(std::move(next));
  });
  auto names = reactive::create_signal(opt::SymbolNames{});
  reactive::create_effect([names, st = t.state] {
    opt::SymbolNames next = opt::symbol_names(opt::known_symbols(st));
    if (names.is_alive() && names.get_untracked() != next) names.set(std::move(next));
  });
  auto c = std::make_shared<const SymbolsContext>(SymbolsContext{
      logic::ops::SymbolEntry{logic::ops::set_widget_option_list(t.state, t.widget_id, t.key),
                              reactive::create_signal(logic::widget_option_list(options, t.key)), query,
                              reactive::create_signal(size_t{0}), symbols},
      hits, names});
  // Every new text starts the highlight at the first hit again.
  reactive::create_effect([c] {
    // Only the query is tracked. If the highlight were tracked too, moving it with the keys would
    // run this effect and send it straight back to the first row.
    c->entry.query.track();
    reactive::untrack([&] {
      if (c->entry.highlighted.get_untracked() != 0) c->entry.highlighted.set(0);
    });
  });

  auto* block = box(toolkit::Axis::Column, [] { return opt::option_block_style(6); });
  block->setObjectName(QStringLiteral("overview-symbols-option"));
  block->add(option_caption("Symbols"));
  auto* chosen = box(toolkit::Axis::Column, opt::full_width_style);
  // Rows are keyed by the symbol and not by position, so a row goes with its symbol when the order
  // changes. The first function is the tracked read that renews the list.
  toolkit::keyed_list<std::string, std::string>(
      chosen, [c] { return c->entry.chosen.get(); }, [](const std::string& symbol) { return symbol; },
      [c](const std::string& symbol) { return chosen_symbol_row(c, symbol); });
  block->add(chosen);

  components::TextInput* input = components::form_field(
      query, text_of(opt::kSymbolPlaceholder),
      [c](const app::keymap::KeyPress& press) { return opt::symbol_entry_keys(press, c->entry); });
  input->setObjectName(QStringLiteral("overview-symbol-input"));
  toolkit::bind(input, opt::symbol_input_style, 2);
  block->add(input);

  // Results and suggestions each have their own box in the block. They keep their places there and
  // are rebuilt separately: moving the highlight renews the results but not the suggestions or the
  // input.
  auto* results = box(toolkit::Axis::Column, opt::full_width_style);
  toolkit::dyn_child(results, [c] { return symbol_results_view(c); });
  block->add(results);
  auto* suggestions = box(toolkit::Axis::Column, opt::full_width_style);
  toolkit::dyn_child(suggestions, [c] { return symbol_suggestions_view(c); });
  block->add(suggestions);
  return block;
}
}  // namespace

// Chooses the control for one spec. Number and config choices get only the window state, because
// they write to the config; a heading gets neither.
QWidget* option_control(const app::overview_grid::OverviewCtx& ctx, const std::string& widget_id,
                        const app::overview_grid::WidgetOptions& options,
                        const catalog::CardOptionSpec& spec) {
  // The target owns its strings, as the handlers made from it live longer than the references
  // passed in.
  const OptionTarget t{ctx.state, widget_id, std::string(spec.key)};
  switch (spec.kind) {
    case CardOptionKind::Select:
      // The metric option comes without a fixed list of choices, so it gets the searchable
      // chooser. A select with an empty list under any other key still becomes a plain select.
      if (spec.choices.empty() && spec.key == "metric") return metric_chooser(t, options, spec);
      return select_control(t, options, spec);
    case CardOptionKind::Toggle: return toggle_control(t, options, spec);
    case CardOptionKind::MultiSelect: return multi_select_control(t, options, spec);
    case CardOptionKind::Symbols: return symbols_option(t, options);
    case CardOptionKind::Heading: return heading_control(spec);
    case CardOptionKind::Number: return number_control(ctx.state, spec);
    case CardOptionKind::ConfigSelect: return config_select_control(ctx.state, spec);
    case CardOptionKind::Accounts: return accounts_option(t, options);
  }
  // Reached for a kind outside the cases above; the caller then adds an empty view and not a null
  // pointer.
  return new toolkit::View;
}

QWidget* widget_options_popover(const app::overview_grid::OverviewCtx& ctx,
                                const std::optional<state::WidgetOptionsTarget>& target) {
  // The code below dereferences the target once there is content, so options_popover_content has
  // to return nothing for an empty target. The read is untracked, so later changes to the options
  // don't rebuild the open popover.
  const std::optional<logic::OptionsPopoverContent> content =
      reactive::untrack([&] { return logic::options_popover_content(ctx.state, target); });
  if (!content) return new toolkit::View;

  auto* root = new PopoverRoot;
  root->setObjectName(QStringLiteral("overview-options-popover"));
  toolkit::bind(root, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.height = app::theme::Length::percent(100);
    return s;
  });
  // Signals and bindings made in here belong to the root's scope, so they live as long as the
  // popover and not as long as the caller.
  return root->scope().run([&]() -> QWidget* {
    return reactive::untrack([&]() -> QWidget* {
      auto height = reactive::create_signal(0.0);
      // Copied, because the placement binding needs the point after the target reference is gone.
      const state::WindowPoint at = target->at;
      auto* backdrop = new toolkit::PressBox(
          toolkit::Axis::Row, [target_signal = ctx.state.layout.widget_options_target, root,
                               shown = target->widget_id](QWidget& w, QMouseEvent* e) {
            // Another card's gear under the press opens that card's options. Any other control
            // there (this card's own gear included) only sees the options close.
            // The layer holding the popover catches the press as a whole.
            QWidget* layer = root->parentWidget() ? root->parentWidget() : root;
            // The control under the press has to be found before the target is cleared, while the
            // popover is still in place. The position is mapped to window coordinates first.
            QPointer<toolkit::View> under =
                e ? toolkit::control_under(layer, w.mapTo(w.window(), e->position().toPoint())) : nullptr;
            const QVariant gear_of = under ? under->property(kOptionsFor) : QVariant();
            // Only a gear of another card is kept. If card A's options are open, a press on B's
            // gear passes on, while a press on A's gear, a plain button or the empty page leaves
            // nothing to click.
            if (!gear_of.isValid() || gear_of.toString() == QString::fromStdString(shown)) under = nullptr;
            // The order matters: the gear's click sets a new target, and clearing the signal
            // afterwards would wipe it. The guarded pointer turns null if closing destroys the
            // control.
            target_signal.set(std::nullopt);
            toolkit::click(under);
            return true;
          });
      backdrop->setObjectName(QStringLiteral("overview-options-backdrop"));

      auto* title = label(logic::options_popover_title(*content->card), logic::options_title_style);
      title->setObjectName(QStringLiteral("overview-options-title"));
      auto* column = box(toolkit::Axis::Column, logic::options_column_style);
      column->setObjectName(QStringLiteral("overview-options-controls"));
      // Controls appear in the order of the card's specs, each starting from the widget's options
      // as they were when the popover opened.
      for (const catalog::CardOptionSpec& spec : content->card->options)
        column->add(option_control(ctx, content->widget.id, content->widget.options, spec));
      // The cap is read from the page size inside the style function, so it follows the window
      // while the popover is open. Taller content scrolls below the title, which stays outside the
      // scroll box.
      auto* scroll_box = box(toolkit::Axis::Column, [size = ctx.page_size] {
        return logic::gallery_max_height_style(size.get().y);
      });
      scroll_box->add(toolkit::fitting_scroll_area(column));

      // Presses inside the panel stay there: they never reach the backdrop.
      auto* panel = new toolkit::PressBox(toolkit::Axis::Column, [](QWidget&, QMouseEvent*) { return true; });
      panel->setObjectName(QStringLiteral("overview-options-panel"));
      // Reads page origin, page size and panel height, so the panel is placed again when any of
      // them changes. The height is 0 until the root reports the first real one, so the first
      // placement is provisional.
      toolkit::bind(panel, [at, origin = ctx.page_origin, size = ctx.page_size, height] {
        return logic::options_popover_style(
            logic::options_popover_placement(at, origin.get(), size.get(), height.get()));
      });
      panel->add(title);
      panel->add(scroll_box);

      // The backdrop is laid by the root, beneath the panel.
      backdrop->setParent(root);
      backdrop->lower();
      // Setting a parent leaves a Qt widget hidden, and no layout shows this one, so it has to be
      // shown explicitly.
      backdrop->show();
      root->add(panel);
      // Comes after the panel was added, so the edges the root reports are measured in the root's
      // own coordinates.
      root->set_parts(backdrop, panel, height);
      return root;
    });
  });
}

}  // namespace vek::app::ui::overview_grid
