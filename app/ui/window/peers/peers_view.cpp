/*
 * Builds the peer comparison page from widgets: an editor for the tickers when the peer set is ad
 * hoc, above a table and a scatter plot that stand side by side or stacked. peers_body makes the
 * page's signals and puts them in a PeersContext, a memo turns the app state into a PeersState,
 * and each new PeersState rebuilds peers_view and all it contains. What has to outlast such a
 * rebuild (the typed query, the naming flag and tag name, the measured width, the wish to refocus
 * the field) is therefore kept in the context, not in the widgets. Nested dynamic children rebuild
 * smaller parts, such as the suggestions, when just their own signal changes.
 */
#include "app/ui/window/peers/peers_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/peers/peer_set.h"
#include "app/logic/window/peers/peer_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/scatter_view.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::peers {

using ui::toolkit::Axis;
using ui::toolkit::View;

namespace {
// The handler answers Stop once the action has run, so the click ends at the label and isn't also
// taken by a clickable view around it.
View* clickable(ui::toolkit::TextLabel* label, std::function<void()> action) {
  label->set_on_click([action = std::move(action)] {
    action();
    return components::EventFlow::Stop;
  });
  return label;
}

View* placeholder(std::string_view text) { return ui::security::placeholder_label(std::string(text)); }

// Gives an empty list for every other kind of peer set, whatever tickers the choice may still
// carry.
std::vector<std::string> adhoc_tickers(const PeersState& state) {
  if (state.peer_set.kind != state::PeerSetChoice::Kind::AdHoc) return {};
  return state.peer_set.tickers;
}
}  // namespace

View* template_tabs(reactive::Signal<core::CompTemplate> tmpl) {
  View* row = ui::toolkit::box(Axis::Flow, security::comparables_row_style);
  row->setObjectName(QStringLiteral("peers-template-tabs"));
  // The call without arguments is the overload that lists the tabs, not this function calling
  // itself.
  for (const TemplateTab& tab : peers::template_tabs()) {
    // The first lambda decides whether the chip shows as chosen, the second handles its click.
    // Both test is_alive because a chip can outlast the scope that owns the signal: it then shows
    // as not chosen and its click does nothing.
    View* chip = ui::security::bar_chip(
        tab.label, [tmpl, t = tab.tmpl] { return tmpl.is_alive() && tmpl.get() == t; },
        [tmpl, t = tab.tmpl] {
          if (tmpl.is_alive()) tmpl.set(t);
        });
    chip->setObjectName(QStringLiteral("peers-tab-%1").arg(ui::toolkit::text_of(tab.tmpl.id())));
    row->add(ui::components::hint_tooltip(chip, tab.tooltip));
  }
  return row;
}

// One chip per metric, for either axis: the caller decides which by the key signal it passes. The
// span is needed just for the length of the call, as each chip's lambdas hold their own copy of
// the metric and its key.
View* axis_metric_chips(std::span<const core::ScatterMetric> metrics, reactive::Signal<std::string> key) {
  View* row = ui::toolkit::box(Axis::Row, metric_chip_row_style);
  for (const core::ScatterMetric m : metrics) {
    // The signal holds a key string, which is parsed before the comparison, so a chip lights up by
    // the metric the key stands for and not by matching text.
    View* chip = ui::security::bar_chip(
        metric_label(m), [key, m] { return key.is_alive() && core::ScatterMetric::parse(key.get()) == m; },
        [key, k = std::string(m.key())] {
          if (key.is_alive()) key.set(k);
        });
    chip->setObjectName(QStringLiteral("peers-axis-%1").arg(ui::toolkit::text_of(m.key())));
    row->add(ui::components::hint_tooltip(chip, metric_tooltip(m)));
  }
  return row;
}

// With no points there is no chart, hover signal or caption, just a text that depends on the two
// metrics. `open` may be empty; clicks on points then do nothing.
View* scatter_section(const std::vector<core::ScatterPoint>& points, core::ScatterMetric x,
                      core::ScatterMetric y, OpenPeer open) {
  if (points.empty()) return placeholder(empty_scatter_text(x, y));
  View* section = ui::toolkit::box(Axis::Column, scatter_section_style);
  section->setObjectName(QStringLiteral("peers-scatter"));
  // The chart gets its own copy of the points behind a shared pointer, so it doesn't depend on the
  // caller's vector after this returns.
  auto shown = std::make_shared<std::vector<components::ScatterPoint>>();
  for (const core::ScatterPoint& p : points) shown->push_back({p.ticker, p.name, p.x, p.y, p.is_subject});
  components::ScatterData data{std::string(metric_label(x)), std::string(metric_label(y)), std::move(shown),
                               x.is_growth(), y.is_growth()};
  // Declared out here because the views below need the handles, but created inside the section's
  // scope, so the signals end with the section.
  reactive::Signal<components::ScatterData> signal;
  reactive::Signal<std::optional<size_t>> hovered;
  section->scope().run([&] {
    signal = reactive::create_signal(std::move(data));
    hovered = reactive::create_signal(std::optional<size_t>());
  });
  View* card = ui::toolkit::box(Axis::Column, scatter_card_style);
  // The box and the chart share `hovered`: the chart is given the signal, and this style reads it,
  // so the box is restyled when a point becomes hovered or stops being so.
  View* chart_box = ui::toolkit::box(
      Axis::Column, [hovered] { return security::scatter_box_style(hovered.get().has_value()); });
  chart_box->setObjectName(QStringLiteral("peers-scatter-box"));
  chart_box->add(new ui::components::ScatterView(signal, hovered, [open](const std::string& ticker) {
    if (open) open(ticker);
  }));
  card->add(chart_box);
  section->add(card);
  View* captions = ui::toolkit::box(Axis::Row, caption_row_style);
  captions->add(ui::toolkit::label(x_caption(x), theme::caption_secondary_style));
  captions->add(ui::toolkit::grow_spacer());
  captions->add(ui::toolkit::label(y_caption(y), theme::caption_secondary_style));
  section->add(captions);
  return section;
}

View* comp_table_view(const core::CompTable& table, bool summaries, const OpenPeer& open,
                      const std::optional<components::ContextMenuHost>& host) {
  components::MiniTable t = comp_table(table, summaries, open);
  t.context_menu = host;
  View* view = ui::components::mini_table(std::move(t));
  view->setObjectName(QStringLiteral("peers-table"));
  return view;
}

View* comparison_view(const PeersContext& ctx, const PeersState& state, bool wide) {
  // Table and scatter open a peer through this one wrapper, which adds the row names of the state
  // being shown. The wrapper itself is never empty, so the checks further down pass, and a missing
  // ctx.open has to be caught in here.
  OpenPeer open = [open = ctx.open, names = row_names(state)](const std::string& ticker) {
    if (open) open(names, ticker);
  };
  View* table_side = ui::toolkit::box(Axis::Column, theme::column_8_style);
  table_side->add(template_tabs(ctx.tmpl));
  // No table at all and a table without rows get different texts. The template tabs are added
  // before this, so they stay within reach in both cases.
  if (!state.table)
    table_side->add(placeholder(kNoOverview));
  else if (state.table->rows.empty())
    table_side->add(placeholder(kNoPeerData));
  else
    table_side->add(comp_table_view(*state.table, true, open, ctx.table_menu_host));

  View* scatter_side = ui::toolkit::box(Axis::Column, theme::column_8_style);
  View* pickers = ui::toolkit::box(Axis::Flow, axis_row_style);
  // Each caption wraps with its chips, never alone at a line's end.
  pickers->add(ui::components::tight_row(
      {ui::components::caption_label("X"), axis_metric_chips(x_axis_metrics(), ctx.x_key)}));
  pickers->add(ui::components::vertical_divider());
  pickers->add(ui::components::tight_row(
      {ui::components::caption_label("Y"), axis_metric_chips(y_axis_metrics(), ctx.y_key)}));
  scatter_side->add(pickers);
  scatter_side->add(scatter_section(state.scatter_points, state.x_metric, state.y_metric, open));

  // Both sides are built before the choice and go into exactly one arrangement. Stacked, they sit
  // straight in the column; side by side, each gets a box whose style sets its part of the row.
  if (!wide) {
    View* column = ui::toolkit::box(Axis::Column, comparison_column_style);
    column->setObjectName(QStringLiteral("peers-comparison-narrow"));
    column->add(table_side);
    column->add(scatter_side);
    return column;
  }
  View* row = ui::toolkit::box(Axis::Row, comparison_row_style);
  row->setObjectName(QStringLiteral("peers-comparison-wide"));
  View* left = ui::toolkit::box(Axis::Column, table_side_style);
  left->add(table_side);
  View* right = ui::toolkit::box(Axis::Column, scatter_side_style);
  right->add(scatter_side);
  row->add(left);
  row->add(right);
  return row;
}

// Shows either the "Save as tag" button or the name field with its two actions. `naming` comes in
// as a plain value: the caller reads the signal and calls this again when it changes, so the
// handlers here need only change the flag to swap the two.
View* save_as_tag_row(const PeersContext& ctx, const std::string& subject,
                      const std::vector<std::string>& peers, bool naming) {
  if (!naming) {
    View* button = clickable(
        ui::toolkit::label("Save as tag", save_as_tag_button_style),
        [name = ctx.tag_name, flag = ctx.naming, subject] { start_save_as_tag(name, flag, subject); });
    button->setObjectName(QStringLiteral("peers-save-as-tag"));
    return button;
  }
  View* row = ui::toolkit::box(Axis::Row, naming_row_style);
  row->setObjectName(QStringLiteral("peers-naming"));
  // A quit keeps a typed name as "Create" would, or waits while it is refused.
  ui::toolkit::keep_typed_at_quit(row,
                                  save_as_tag_at_quit(subject, peers, ctx.tag_name, ctx.save, ctx.naming));
  ui::components::TextInput* field = ui::components::text_input(ctx.tag_name);
  field->setObjectName(QStringLiteral("peers-tag-name"));
  ui::toolkit::bind(field, tag_name_input_style);
  row->add(field);
  View* create = clickable(ui::toolkit::label("Create", create_button_style),
                           [subject, peers, name = ctx.tag_name, save = ctx.save, flag = ctx.naming] {
                             save_peer_set_as_tag(subject, peers, name, save, flag);
                           });
  create->setObjectName(QStringLiteral("peers-create-tag"));
  row->add(create);
  View* cancel = clickable(ui::toolkit::label("Cancel", cancel_button_style), [flag = ctx.naming] {
    // Leaves naming mode without touching the tag name's text.
    if (flag.is_alive()) flag.set(false);
  });
  cancel->setObjectName(QStringLiteral("peers-cancel-tag"));
  row->add(cancel);
  return row;
}

// Tests its outcomes in order: the list is full, there is nothing to say for this query, nothing
// matched, or there are hits to offer. Each returns a view, so the caller can place the result
// without a null check.
View* ticker_suggestions(const PeersContext& ctx, const std::string& subject,
                         const std::vector<std::string>& tickers, const std::string& query) {
  // A pick would add nothing: the list says why instead of offering one.
  if (std::optional<std::string> full = peers::peer_list_full_reason(query, tickers.size())) {
    ui::toolkit::TextLabel* line = ui::toolkit::label(*full, theme::refusal_line_style);
    line->setObjectName(QStringLiteral("peers-list-full"));
    return line;
  }
  // No value and an empty vector mean different things here: the first leaves the space blank, the
  // second says "No matches".
  const std::optional<std::vector<Suggestion>> found =
      peers::ticker_suggestions(query, ctx.search, subject, tickers);
  if (!found) return new View(Axis::Column);
  if (found->empty()) {
    ui::toolkit::TextLabel* none = ui::toolkit::label("No matches", caption_secondary_note_style);
    none->setObjectName(QStringLiteral("peers-no-matches"));
    return none;
  }
  View* list = ui::toolkit::box(Axis::Column, bordered_list_style);
  list->setObjectName(QStringLiteral("peers-suggestions"));
  for (const Suggestion& hit : *found) {
    View* row = ui::toolkit::box(Axis::Row, suggestion_row_style);
    row->setObjectName(QStringLiteral("peers-suggestion"));
    row->add(ui::toolkit::label(hit.symbol, suggestion_symbol_style));
    row->add(ui::toolkit::label(hit.name, theme::caption_secondary_style));
    row->set_on_click([sets = ctx.sets, q = ctx.query, subject, symbol = hit.symbol] {
      add_adhoc_ticker(sets, q, subject, symbol);
      return components::EventFlow::Stop;
    });
    list->add(row);
  }
  return list;
}

namespace {
// Whether the keyboard focus is in the ticker field (the one a rebuild is replacing).
bool entry_has_focus() {
  // The walk goes up from the focused widget because the focus sits on the line edit inside the
  // text input, while the object name is on the input itself. With nothing focused the answer is
  // false.
  for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (w->objectName() == QLatin1String("peers-ticker-input")) return true;
  return false;
}
}  // namespace

// The tickers are copied into the handlers as they were at this build, so the editor has to be
// rebuilt whenever the list changes; otherwise the suggestions and the tag would work from an old
// list.
View* adhoc_editor(const PeersContext& ctx, const std::string& subject,
                   const std::vector<std::string>& tickers) {
  View* editor = ui::toolkit::box(Axis::Column, editor_stack_style);
  editor->setObjectName(QStringLiteral("peers-editor"));
  View* chips = ui::toolkit::box(Axis::Flow, chip_row_style);
  for (const std::string& ticker : tickers) {
    View* chip = ui::toolkit::box(Axis::Row, bordered_chip_style);
    chip->setObjectName(QStringLiteral("peers-chip"));
    chip->add(ui::toolkit::label(ticker, theme::caption_primary_style));
    View* remove = clickable(ui::toolkit::label("✕", chip_remove_style), [sets = ctx.sets, subject, ticker] {
      remove_adhoc_ticker(sets, subject, ticker);
    });
    remove->setObjectName(QStringLiteral("peers-chip-remove"));
    chip->add(remove);
    chips->add(chip);
  }
  editor->add(chips);

  View* entry = ui::toolkit::box(Axis::Row, entry_row_style);
  View* input_stack = ui::toolkit::box(Axis::Column, input_stack_style);
  ui::components::TextInput* input = ui::components::text_input(ctx.query);
  input->setObjectName(QStringLiteral("peers-ticker-input"));
  input->set_placeholder(QStringLiteral("Add ticker..."));
  ui::toolkit::bind(input, ticker_input_style);
  // Return takes the row a click would.
  input->set_on_key([ctx, subject, tickers](const QKeyEvent& event) {
    return components::enter_key(ui::toolkit::to_key_press(event), [&] {
      *ctx.refocus_entry = true;
      // The wish is set before the add, so that a rebuild set off within this very call already
      // finds it. If nothing was added, no new field is due and the wish is taken back.
      if (!enter_adhoc_ticker(ctx.sets, ctx.query, ctx.search, subject, tickers)) *ctx.refocus_entry = false;
    });
  });
  // Each rebuild (a ticker added, a peer's figures arriving) replaces the field: the focus
  // the old one had, or a Return's add asked for, goes to the new one once it shows, so
  // tickers are typed one after another. A later rebuild before that takes the wish on.
  if (*ctx.refocus_entry || entry_has_focus()) {
    *ctx.refocus_entry = true;
    QPointer<QLineEdit> editor = input->editor();
    // The editor is also the timer's context, so Qt drops the call if the field is destroyed
    // first. The wish then stays set, as it does when the field isn't visible yet, and the next
    // build tries again.
    QTimer::singleShot(0, editor, [editor, wish = ctx.refocus_entry] {
      if (!editor || !editor->isVisible()) return;
      editor->setFocus(Qt::OtherFocusReason);
      *wish = false;
    });
  }
  input_stack->add(input);
  View* suggestions = ui::toolkit::box(Axis::Column, suggestions_box_style);
  // The query is the one tracked read, so a keystroke replaces the suggestions but not the field
  // being typed in.
  ui::toolkit::dyn_child(suggestions, [ctx, subject, tickers]() -> QWidget* {
    const std::string query = ctx.query.is_alive() ? ctx.query.get() : std::string();
    return reactive::untrack([&] { return ticker_suggestions(ctx, subject, tickers, query); });
  });
  input_stack->add(suggestions);
  entry->add(input_stack);
  // With no tickers there is nothing to save as a tag, so the action is left out.
  if (!tickers.empty()) {
    View* actions = new View(Axis::Column);
    ui::toolkit::dyn_child(actions, [ctx, subject, tickers]() -> QWidget* {
      const bool naming = ctx.naming.is_alive() && ctx.naming.get();
      return reactive::untrack([&] { return save_as_tag_row(ctx, subject, tickers, naming); });
    });
    entry->add(actions);
  }
  editor->add(entry);
  return editor;
}

// Without a subject neither the editor nor the comparison is built.
View* peers_view(const PeersContext& ctx, const PeersState& state) {
  if (state.subject.empty()) return placeholder(kNoSecuritySelected);
  View* stack = ui::toolkit::box(Axis::Column, body_stack_style);
  stack->setObjectName(QStringLiteral("peers-view"));
  if (state.peer_set.kind == state::PeerSetChoice::Kind::AdHoc)
    stack->add(adhoc_editor(ctx, state.subject, adhoc_tickers(state)));
  View* comparison = ui::toolkit::box(Axis::Column, [] {
    theme::StyleRecord s;
    s.width = theme::Length::percent(100);
    return s;
  });
  comparison->setObjectName(QStringLiteral("peers-comparison"));
  reactive::Signal<bool> wide;
  comparison->scope().run([&] {
    // ctx.width belongs to the page's host and survives rebuilds, so a rebuilt view starts from
    // the last measured width instead of flipping after its first frame. A dead signal counts as
    // width 0.
    wide = reactive::create_signal(is_wide(ctx.width.is_alive() ? ctx.width.get_untracked() : 0.0));
    reactive::create_effect([wide, width = ctx.width] {
      if (width.is_alive()) update_wide_flag(wide, width.get());
    });
  });
  // Depends on the wide flag and not on the width itself, so the table and chart aren't tied to
  // each step of a resize.
  ui::toolkit::dyn_child(comparison, [ctx, state, wide]() -> QWidget* {
    const bool now = wide.get();
    return reactive::untrack([&] { return comparison_view(ctx, state, now); });
  });
  stack->add(comparison);
  return stack;
}

// The root of the page, built once per call: the host, its signals and the memo stay, while the
// content inside is replaced as the comparison changes.
View* peers_body(const state::AppState& s, reactive::Signal<core::CompTemplate> tmpl) {
  View* host = ui::toolkit::box(Axis::Column, [] {
    theme::StyleRecord st;
    st.width = theme::Length::percent(100);
    return st;
  });
  host->setObjectName(QStringLiteral("peers-body"));
  PeersContext ctx;
  ctx.sets = s.layout.peer_sets;
  ctx.tmpl = tmpl;
  ctx.x_key = s.layout.scatter_x;
  ctx.y_key = s.layout.scatter_y;
  // Without shared state the search keeps its default and, below, `mutate` stays unset.
  if (s.shared) ctx.search = s.shared->local_symbol_search;
  ctx.save.sets = s.layout.peer_sets;
  ctx.save.tags = s.subject.tags;
  ctx.save.symbol_tags = s.subject.symbol_tags;
  if (s.shared)
    ctx.save.mutate = [shared = s.shared](const state::TagMutation& m) {
      // The job is looked up at each call, so one installed or replaced later is the one used. A
      // null pointer or an empty function makes the mutation do nothing.
      if (const auto& job = shared->callbacks.jobs.tags.tag_mutation; job && *job) (*job)(m);
    };
  ctx.open = [s](const std::map<std::string, std::string>& names, const std::string& ticker) {
    open_peer(s, names, ticker);
  };
  ctx.table_menu_host =
      components::ContextMenuHost{s.overlays.context_menu_items, s.overlays.context_menu_position};
  // These signals must exist before the memo and the dynamic child below, whose lambdas copy ctx
  // by value: a handle assigned later wouldn't reach those copies. Made in the host's scope, they
  // keep their values through every rebuild of the content.
  host->scope().run([&] {
    ctx.query = reactive::create_signal(std::string());
    ctx.naming = reactive::create_signal(false);
    ctx.tag_name = reactive::create_signal(std::string());
    ctx.width = reactive::create_signal(0.0);
    request_peer_fundamentals(s);
    reset_on_peer_set_change(s.subject.open_security, s.layout.peer_sets, ctx.naming, ctx.tag_name);
  });
  // Built again only when the comparison changes: a peer's figures arriving replace the
  // caches it reads whole, most often leaving its table and scatter as they were.
  const auto state = host->scope().run([&] {
    return reactive::create_memo<PeersState>(
        [s, ctx] { return comparison_state(s, selections_of(ctx.tmpl, s)); });
  });
  // The memo is the one tracked read. Building untracked keeps signals that peers_view happens to
  // read along the way from rebuilding the whole page.
  ui::toolkit::dyn_child(host, [state, ctx]() -> QWidget* {
    const PeersState now = state.get();
    return reactive::untrack([&] { return peers_view(ctx, now); });
  });
  // The width is watched on the host, which isn't replaced, so the signal goes on being fed while
  // the views inside come and go.
  ui::toolkit::watch_width(host, [width = ctx.width](double w) { track_width(width, 0, w); });
  return host;
}

// The CSV is passed as a function, so it is made from the state and template current when it is
// called, not when the menu is built.
View* table_menu(const state::AppState& s, reactive::Signal<core::CompTemplate> tmpl) {
  return ui::components::table_menu(
      s.prefs.config, std::string(kTableMenuName), [s, tmpl] { return peers_csv(s, tmpl); },
      s.shared ? s.shared->file_chooser : nullptr);
}

}  // namespace vek::app::peers
