/*
 * Runs the command a palette entry or a finished flow yields. dispatch closes the palette first,
 * unless the command is repeatable, then picks one arm by the command's type. An arm sets window
 * signals, calls a callback slot that a page or job has filled, or hands over to the key handler
 * so that a shortcut and the palette share one path. Pane edits start from the lists in the
 * palette's captured context, not from the live pane. Changes of base currency and of preference
 * lists also raise a toast with an Undo.
 */
#include "app/logic/pages/palette/dispatch.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/catalog/surface_lists.h"
#include "app/logic/window/charts/chart_adds.h"
#include "app/logic/window/charts/inspector_tabs.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "core/config/config.h"
#include "core/money_fmt.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/config/config_store.h"
#include "data/repo/prices.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using state::View;

constexpr std::string_view kDispatchLogTarget = "vek::views::palette::dispatch";
// Names the setting in the config and also keys its undo toast.
constexpr std::string_view kBaseCurrencyKey = "general.base_currency";

// Calls a slot that may be unfilled at either level: the pointer may be null, or the function it
// holds empty. In both cases nothing happens and nothing is reported, so a caller that owes the
// user an answer checks installed itself.
template <class F, class... A>
void call(const std::shared_ptr<const std::function<F>>& slot, A&&... args) {
  if (slot && *slot) (*slot)(std::forward<A>(args)...);
}

// For callers that do more than call the slot: compare state before and after, build a list first,
// or tell the user that the slot is missing.
template <class F>
bool installed(const std::shared_ptr<const std::function<F>>& slot) {
  return slot && *slot;
}

// Leaves the navigation alone when the view is already in front, so a chart command run on the
// chart makes no further switch.
void show(const state::AppState& s, View view) {
  if (s.nav.current_view.get_untracked() != view) window::switch_view(s.nav, view);
}

// May run twice for one command, as some arms call it again after dispatch has. The second call
// sets the same values, so it does no harm.
void hide_palette(const state::AppState& s) {
  reactive::batch([&] {
    s.nav.palette_open.set(false);
    s.nav.palette_query.set(std::string());
  });
}

// The key handler's arm for the same action, where the palette's command does just that (a
// page's own action through the page slot the start fills).
void run_key_action(const DispatchContext& c, const KeymapAction& action) {
  // A handler made for this one action. It gets the app state, the clock and the config folder;
  // its other members are empty, so an action that depends on one of those cannot be routed
  // through here.
  window::KeyHandler handler{c.app, {}, nullptr, c.clock, {}, c.config_folder, {}, {}, {}};
  (void)window::run_action(handler, action);
}

void run_key_action(const DispatchContext& c, Kind kind) { run_key_action(c, KeymapAction::plain(kind)); }

// The portfolio's id for a symbol the security page shows; empty when it holds none.
std::string security_id_for(const state::AppState& s, const std::string& symbol) {
  // The symbol must equal the id or the ticker exactly, case included. Ids that is_store_series_id
  // recognises are passed over, and the first match wins. The empty result is what makes
  // security_link fall back to the symbol.
  return s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& all) {
    for (const core::Security& sec : all)
      if ((sec.id.str() == symbol || sec.ticker == symbol) && !data::repo::is_store_series_id(sec.id.str()))
        return sec.id.str();
    return std::string();
  });
}

// A security link: its id, else its symbol upper-cased.
core::NoteLink security_link(const std::string& id, const std::string& symbol) {
  // With no id, "abc" becomes a link to "ABC"; a given id is used as it is.
  return core::NoteLink::security(core::SecurityId(id.empty() ? core::unicode::ascii_upper(symbol) : id));
}

core::NoteLink link_of(const core::PaneSubject& subject) {
  using K = core::PaneSubject::Kind;
  // Portfolio has no text to link by, so it leaves the switch for the portfolio link below.
  switch (subject.kind) {
    case K::Ticker: return core::NoteLink::security(core::SecurityId(subject.text));
    case K::Account: return core::NoteLink::account(core::AccountId(subject.text));
    case K::Tag: return core::NoteLink::tag(core::TagId(subject.text));
    case K::Portfolio: break;
  }
  return core::NoteLink::portfolio();
}

// Reads open_security without asking which view is in front; the caller decides when that security
// counts.
std::optional<core::NoteLink> shown_security_link(const state::AppState& s) {
  const auto open = s.subject.open_security.get_untracked();
  if (!open) return std::nullopt;
  return security_link(security_id_for(s, open->symbol), open->symbol);
}

// --- navigation -----------------------------------------------------------------------

void open_import_review(const state::AppState& s) {
  reactive::batch([&] {
    // With nothing staged the page shows its empty state, not the last import.
    s.flows.show_last_import.set(false);
    window::switch_view(s.nav, View::ImportReview);
  });
}

void open_security(const state::AppState& s, const command::OpenSecurity& cmd) {
  // Read before the switch below changes it. Going from one security to another keeps the first
  // return view: Holdings, then ABC, then XYZ still returns to Holdings. With none stored it is
  // Overview.
  const View view = s.nav.current_view.get_untracked();
  const View back =
      view == View::Security ? s.nav.security_return_view.get_untracked().value_or(View::Overview) : view;
  reactive::batch([&] {
    // Cleared so that the extra selection made for the previous security does not carry over to
    // the new one.
    s.subject.security_extra_selection.set({});
    s.nav.security_return_view.set(back);
    s.subject.open_security.set(state::RecentSecurity{cmd.symbol, cmd.name, std::nullopt});
    window::switch_view(s.nav, View::Security);
  });
}

// Brings Overview to the front in the same batch that raises the flag, because the gallery and the
// metric chooser belong to that page.
void overview_flag(const state::AppState& s, const state::Signal<bool>& flag) {
  reactive::batch([&] {
    show(s, View::Overview);
    flag.set(true);
  });
}

// --- sync and base currency -----------------------------------------------------------

void refresh_fx(const state::AppState& s) {
  // The base currency is read when the command runs, so the refresh is for the current setting.
  // Without the price sync's slot the user gets a warning instead of silence.
  if (const auto& fx = s.shared->callbacks.price_sync.fx_refresh; installed(fx)) {
    (*fx)(config::base_currency(s.prefs.config.get_untracked()));
    return;
  }
  toast::warn("Sync is unavailable", "Exchange rates refresh with the price sync loop.");
}

// Changes the setting in memory first and on disk afterwards. It raises no success toast, which
// lets the Undo of change_base_currency call it without offering another Undo.
void set_base_currency(const state::AppState& s, const std::optional<std::filesystem::path>& config_folder,
                       core::Currency currency) {
  const std::string code(core::code(currency));
  // Touches the user layer alone and takes effect before the function returns, so code after the
  // call already reads the new currency.
  s.prefs.config.update([&](core::config::LayeredConfig& layers) {
    core::config::set_dotted(layers.user, kBaseCurrencyKey, core::config::ConfigValue{code});
  });
  // The file is written after the other settings' writes, off the window's thread: the
  // palette's Return also stores its recents, and a write here would wait for that one's.
  auto write = [config_folder, code] {
    // The folder and the code are captured by value, since the write can run after this function
    // has returned. Without a folder the store's default place is used.
    const auto saved =
        config_folder
            ? data::config::set_user_value(*config_folder, kBaseCurrencyKey, core::config::ConfigValue{code})
            : data::config::set_user_value(kBaseCurrencyKey, core::config::ConfigValue{code});
    // A failed write leaves the new currency in force for this session, which is why the toast
    // speaks of a restart rather than undoing the change.
    if (saved.ok()) return;
    vek::log::warn(kDispatchLogTarget, "failed to persist base currency: " + saved.error().fmt());
    toast::push(toast::ToastKind::Error, "Couldn't save base currency",
                "Your change may not survive a restart.");
  };
  state::post_or_run(s.shared ? s.shared->config_writes : nullptr, std::move(write));
}

// --- settings changed at once: each says what it changed, with an Undo ---------------------

toast::UndoAction undo_action(std::function<void()> undo) {
  // Toasts take their undo as a shared, constant function, so the closure is wrapped once here.
  return std::make_shared<const std::function<void()>>(std::move(undo));
}

void change_base_currency(const DispatchContext& c, core::Currency currency) {
  // The base chosen before, which the shown figures may not be in yet.
  const core::Currency before = config::base_currency(c.app.prefs.config.get_untracked());
  // The old currency has to be read before this call, which replaces it in the config at once.
  set_base_currency(c.app, c.config_folder, currency);
  // Choosing the currency already set still stores it, but raises no toast, as there is nothing to
  // undo.
  if (before == currency) return;
  toast::push_undoable(
      "Base currency set to " + std::string(core::code(currency)),
      "It was " + core::money_fmt::currency_choice_label(before) + ".",
      undo_action([s = c.app, folder = c.config_folder, before] { set_base_currency(s, folder, before); }),
      kBaseCurrencyKey);
}

// The surface's list as it is now, put back by the Undo of the change about to be made.
void put_back_list(const state::AppState& s, const std::string& surface,
                   const std::vector<data::config::MetricPref>& list) {
  // Looked up again when the Undo runs instead of being held by the toast. A surface that no
  // longer has a list is left alone.
  const auto found = app::catalog::items_for_surface(s, surface);
  if (!found) return;
  found->items.set(list);
  // Setting the signal changes what is shown; the save slot, where there is one, is given the same
  // list to keep.
  if (found->save && *found->save) (*found->save)(list);
}

// "Unrealized G/L hidden" under "Overview metrics"; "Overview metrics reset".
void tell_list_change(const DispatchContext& c, const std::string& surface, const std::string* item,
                      std::vector<data::config::MetricPref> before) {
  // Called after the change, with the list from before it. An equal list means the action changed
  // nothing, and then no toast appears.
  const auto found = app::catalog::items_for_surface(c.app, surface);
  if (!found || found->items.get_untracked() == before) return;
  std::string title;
  std::string body;
  // The catalog supplies the readable names. If the surface or the item is not in it, the title
  // stays empty and the function ends without a toast.
  for (const app::catalog::CatalogSurface& known : app::catalog::build_catalog()) {
    if (known.key != surface) continue;
    body = known.title;
    if (!item) title = known.title + " reset";
    for (const app::catalog::CatalogOption& option : known.items)
      if (item && option.id == *item) {
        // Decides the wording from the list as it is now: an item that is missing counts as
        // hidden, just like one whose visible flag is false.
        const std::vector<data::config::MetricPref> now = found->items.get_untracked();
        const bool shown = std::any_of(now.begin(), now.end(), [&](const data::config::MetricPref& p) {
          return p.id == *item && p.visible;
        });
        title = option.label + (shown ? " shown" : " hidden");
      }
  }
  if (title.empty()) return;
  // One subject per list: a newer change of it takes this toast's place, since this Undo would
  // put back the list from before both. A list changed another way since is left as it is.
  toast::push_undoable(title, body,
                       undo_action([s = c.app, surface, body, before = std::move(before),
                                    after = found->items.get_untracked()] {
                         const auto now = app::catalog::items_for_surface(s, surface);
                         if (!now) return;
                         // The toast remembers the list its change produced. If that was B and the
                         // list has since become C, putting back A would also throw away the step
                         // to C, so the Undo only reports.
                         if (now->items.get_untracked() != after) {
                           toast::info("Nothing undone", body + " changed again since.");
                           return;
                         }
                         put_back_list(s, surface, before);
                       }),
                       "ui_prefs:" + surface);
}

// A null item means reset the whole surface; otherwise that item is toggled. The action itself
// goes through the key handler, and this function adds the toast.
void change_list(const DispatchContext& c, const std::string& surface, const std::string* item) {
  const auto found = app::catalog::items_for_surface(c.app, surface);
  // Must be copied before the action runs, as it is both the test for a change and the list the
  // Undo puts back.
  std::vector<data::config::MetricPref> before;
  if (found) before = found->items.get_untracked();
  // The key action takes one text, so surface and item are joined with a colon: "a" and "b" are
  // sent as "a:b".
  if (item)
    run_key_action(c, KeymapAction::with_text(Kind::ToggleUiPref, surface + ":" + *item));
  else
    run_key_action(c, KeymapAction::with_text(Kind::ResetUiPrefs, surface));
  // Without a list for the surface the action has still run, but there is nothing to compare and
  // so nothing is told.
  if (found) tell_list_change(c, surface, item, std::move(before));
}

// --- chart view -----------------------------------------------------------------------

state::ChartEventLayer event_layer(MarkerKind kind) {
  using L = state::ChartEventLayer;
  // Trades leaves the switch for the return below, which also gives every path a value.
  switch (kind) {
    case MarkerKind::Dividends: return L::Dividends;
    case MarkerKind::Earnings: return L::Earnings;
    case MarkerKind::Splits: return L::Splits;
    case MarkerKind::MyNotes: return L::MyNotes;
    case MarkerKind::Filings: return L::Filings;
    case MarkerKind::Trades: break;
  }
  return L::Trades;
}

// What a marker toggle did to the chart in front, told as it is done: a layer with nothing
// to draw on the pane changes nothing the eye can see. Nothing when the chart is unchanged.
void say_marker_change(MarkerKind kind, const std::optional<core::ChartWorkspace>& before,
                       const std::optional<core::ChartWorkspace>& after) {
  // Panes are compared by index, which means nothing once their number differs, so such a pair is
  // not reported.
  if (!before || !after || before->panes.size() != after->panes.size()) return;
  // A pointer to member lets the one loop below read whichever flag the kind stands for. A new
  // MarkerKind needs an arm here before that loop dereferences it.
  bool core::EventVisibility::*field = nullptr;
  std::string_view name;
  switch (kind) {
    case MarkerKind::Trades: field = &core::EventVisibility::trades, name = "Trade markers"; break;
    case MarkerKind::Dividends: field = &core::EventVisibility::dividends, name = "Dividend markers"; break;
    case MarkerKind::Earnings: field = &core::EventVisibility::earnings, name = "Earnings badges"; break;
    case MarkerKind::Splits: field = &core::EventVisibility::splits, name = "Split badges"; break;
    case MarkerKind::MyNotes: field = &core::EventVisibility::notes, name = "My notes"; break;
    case MarkerKind::Filings: field = &core::EventVisibility::filings, name = "Filing badges"; break;
  }
  // The first pane whose flag differs settles the message, and the return keeps it to a single
  // toast. If pane 0 is unchanged and pane 1 went from true to false, the toast says "hidden".
  for (size_t i = 0; i < after->panes.size(); ++i) {
    const bool was = before->panes[i].events.*field;
    const bool now = after->panes[i].events.*field;
    if (was == now) continue;
    toast::info(std::string(name) + (now ? " shown" : " hidden") + " on the chart");
    return;
  }
}

// The palette and the keymap each have their own direction type; anything but Previous maps to
// Forward.
core::keymap::CycleDirection key_direction(CycleDirection d) {
  return d == CycleDirection::Previous ? core::keymap::CycleDirection::Backward
                                       : core::keymap::CycleDirection::Forward;
}

void toggle_inspector(const DispatchContext& c, state::InspectorTab tab) {
  const state::AppState& s = c.app;
  // The chart comes first because the inspector belongs to it. Unlike open_inspector, which leaves
  // the panel open, this goes through toggle_tab.
  show(s, View::Chart);
  inspector::toggle_tab(s.chart.inspector_open, s.chart.inspector_tab, s.prefs.config,
                        window::config_target_in(c.config_folder, s.shared.get()), tab);
}

// Opens the inspector on the tab; never closes it.
void open_inspector(const DispatchContext& c, state::InspectorTab tab) {
  const state::AppState& s = c.app;
  // The tab is stored only when it differs, which spares a config write when it is already the
  // chosen one. It is set before the inspector opens, so the panel comes up on the right tab.
  if (s.chart.inspector_tab.get_untracked() != tab) {
    s.chart.inspector_tab.set(tab);
    inspector::persist_last_tab(s.prefs.config, window::config_target_in(c.config_folder, s.shared.get()),
                                tab);
  }
  s.chart.inspector_open.set(true);
}

// Through the window's routes the symbol picker takes too, so the pick lands whether or
// not the chart page is built yet.
void add_symbol(const DispatchContext& c, const ChartTarget& target, bool new_tab) {
  // Both routes dereference c.clock, so it must not be null when this runs.
  if (new_tab)
    chart::open_in_new_workspace(c.app, target, *c.clock);
  else
    chart::add_to_chart(c.app, target, *c.clock);
}

// --- workspaces and pane edits ----------------------------------------------------------

void switch_workspace(const state::AppState& s, const core::WorkspaceId& id) {
  // An empty id names no workspace and is ignored, leaving the view as it is.
  if (id.str().empty()) return;
  // The workspace is chosen before the chart comes to the front, in one batch, so the chart is not
  // asked for with the old one.
  reactive::batch([&] {
    s.chart.current_workspace.set(id);
    window::switch_view(s.nav, View::Chart);
  });
}

// The indicator as the picker adds it: the kind's default parameters, drawn on the price
// plot or in a panel of its own as the kind is.
core::IndicatorInstance default_indicator(core::IndicatorKind kind) {
  using K = core::IndicatorKind;
  core::IndicatorInstance out;
  // The kind's own name is parsed as a spec, which yields its default parameters. If it does not
  // parse, the instance stays as constructed and the lines below still give it a kind and a
  // target.
  if (auto parsed = core::indicator::parse_spec(core::indicator::name(kind))) out = *parsed;
  out.kind = kind;
  switch (kind) {
    case K::Sma:
    case K::Ema:
    case K::Wma:
      // The moving averages need a window; "20" fills in only where the parsed defaults have none.
      if (!out.params.contains("window")) out.params["window"] = "20";
      out.target = core::IndicatorTarget::Main;
      break;
    case K::Vwap:
    case K::BollingerBands: out.target = core::IndicatorTarget::Main; break;
    // Kinds not listed above get a panel of their own, so a new kind meant for the price plot
    // needs a case here.
    default: out.target = core::IndicatorTarget::Separate; break;
  }
  return out;
}

// The slot takes the pane's whole list, not a single addition, so the new indicator is appended to
// the list in the palette's context.
void add_indicator(const DispatchContext& c, core::IndicatorKind kind) {
  const auto& hook = c.app.shared->callbacks.pages.chart_indicators;
  if (!installed(hook)) return;
  const core::IndicatorInstance added = default_indicator(kind);
  std::vector<core::IndicatorInstance> list = c.palette.context.get_untracked().pane_indicators;
  // A duplicate has the same kind, parameters and target. An average with window 50 is therefore
  // not a duplicate of one with window 20, and both can be on the pane.
  const bool present = std::any_of(list.begin(), list.end(), [&](const core::IndicatorInstance& i) {
    return i.kind == added.kind && i.params == added.params && i.target == added.target;
  });
  if (present) {
    toast::info("Indicator already on this pane");
    return;
  }
  list.push_back(added);
  (*hook)(list);
}

// The index counts in the context's list, the same one the entry was chosen from. An index at or
// past the end, such as 3 with three indicators, changes nothing.
void remove_indicator(const DispatchContext& c, size_t index) {
  const auto& hook = c.app.shared->callbacks.pages.chart_indicators;
  std::vector<core::IndicatorInstance> list = c.palette.context.get_untracked().pane_indicators;
  if (!installed(hook) || index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  (*hook)(list);
}

void remove_drawing(const DispatchContext& c, const core::DrawingId& id) {
  const auto& hook = c.app.shared->callbacks.pages.chart_drawings;
  if (!installed(hook)) return;
  std::vector<core::Drawing> list = c.palette.context.get_untracked().pane_drawings;
  // The size tells whether the id was found. If it was not, the page is not called and the
  // drawings stay as they are.
  const size_t before = list.size();
  std::erase_if(list, [&](const core::Drawing& d) { return d.id == id; });
  if (list.size() != before) (*hook)(list);
}

// The page draws the selection it shares with the window, built now or later.
void select_drawing(const DispatchContext& c, const core::DrawingId& id) {
  // The selection is keyed by workspace and pane, so both must be known; without a captured pane
  // there is nothing to select in.
  const PaletteContext ctx = c.palette.context.get_untracked();
  if (!ctx.workspace_id || !ctx.pane_index) return;
  // Replaces this pane's selection with the one drawing and leaves the entries of other panes in
  // the map.
  c.app.chart.drawing_selection.update([&](state::DrawingSelection& map) {
    map.insert_or_assign(std::pair{*ctx.workspace_id, *ctx.pane_index}, std::set<core::DrawingId>{id});
  });
}

// --- tags ---------------------------------------------------------------------------------

void send_tag_mutation(const state::AppState& s, state::TagMutation mutation) {
  call(s.shared->callbacks.jobs.tags.tag_mutation, mutation);
}

// Deletes nothing itself. It raises the confirmation request with the tag's name and member count.
void delete_tag(const state::AppState& s, const command::DeleteTag& cmd) {
  // The members the tag list counts are the tag's entry of the member map.
  const state::TagMemberMap members = s.subject.tag_members.get_untracked();
  // Stays 0 when the member map is missing, has no entry for the tag, or holds an empty pointer
  // there.
  size_t count = 0;
  if (members)
    if (auto it = members->find(cmd.id); it != members->end() && it->second) count = it->second->size();
  s.nav.delete_tag_confirmation.set(state::DeleteTagConfirmation{cmd.id, cmd.name, count});
}

// --- notes --------------------------------------------------------------------------------

void open_note(const state::AppState& s, const core::UserEventId& id) {
  hide_palette(s);
  // Links meant for a new note are dropped before an existing note opens, so they cannot be taken
  // for it.
  reactive::batch([&] {
    s.notes.new_note_links.set({});
    window::open_note_in_notes(s, id);
  });
}

void add_note_on_date(const DispatchContext& c, core::Date date) {
  const state::AppState& s = c.app;
  show(s, View::Chart);
  const std::vector<core::PaneSubject> symbols = c.palette.context.get_untracked().pane_symbols;
  // The first series of the captured pane decides what the note is about; a pane without series,
  // or no pane at all, gives the portfolio.
  const core::NoteLink link = symbols.empty() ? core::NoteLink::portfolio() : link_of(symbols.front());
  open_inspector(c, state::InspectorTab::Events);
  // Set after the Events tab has been opened, so the draft arrives with its tab chosen.
  s.chart.note_draft.set(state::ChartNoteDraft{link, {}, date, false, std::nullopt});
}

void link_note(const DispatchContext& c, const command::LinkNote& cmd) {
  const state::AppState& s = c.app;
  // Copies the note out of the list, because the original is needed twice below: to build the new
  // version and to say which version it was made from.
  std::optional<core::UserEvent> note = s.subject.notes.with_untracked(
      [&](const std::vector<core::UserEvent>& all) -> std::optional<core::UserEvent> {
        for (const core::UserEvent& n : all)
          if (n.id == cmd.id) return n;
        return std::nullopt;
      });
  if (!note) {
    toast::warn("Note not found", "It may have been deleted already.");
    return;
  }
  std::vector<core::NoteLink> links = note->effective_links();
  // A link the note already has is not added a second time; the rest of the save goes ahead the
  // same way.
  if (std::find(links.begin(), links.end(), cmd.link) == links.end()) links.push_back(cmd.link);
  auto normalized = core::note::normalize_links(*note, std::move(links));
  if (!normalized.ok()) {
    toast::warn("Note not saved", normalized.error().fmt());
    return;
  }
  core::UserEvent updated = std::move(normalized).value();
  // Has to follow normalising, since the scope is taken from the first of the final links.
  updated.scope = core::note::scope_from_first_link(updated.links);
  updated.updated_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(c.clock->wall());
  // Over the copy listed here: a row another program changed since is not written over.
  call(s.shared->callbacks.jobs.notes.save_edited_note, updated, std::vector<core::UserEvent>{*note});
}
}  // namespace

// Starts with an empty context: no subject and no pane until a capture is stored in it.
PaletteState make_palette_state() { return PaletteState{reactive::create_signal(PaletteContext{})}; }

// The five chart edits a user may want to make several of in a row. dispatch leaves the palette
// open for these; ChartClearDrawings is not among them, as one run does the whole job.
bool is_repeatable(const PaletteCommand& command) {
  return std::holds_alternative<command::ChartToggleMarker>(command) ||
         std::holds_alternative<command::ChartAddIndicator>(command) ||
         std::holds_alternative<command::ChartRemoveIndicator>(command) ||
         std::holds_alternative<command::ChartRemoveDrawing>(command) ||
         std::holds_alternative<command::ChartSelectDrawing>(command);
}

// Picks what a new note is about: the palette's subject if it is a security or a tag, then what
// the current view shows, and the portfolio when neither gives anything. A note as subject falls
// through to the view.
core::NoteLink new_note_link(const DispatchContext& c) {
  const state::AppState& s = c.app;
  const PaletteContext ctx = c.palette.context.get_untracked();
  if (ctx.subject) {
    if (const auto* sec = std::get_if<PaletteSubject::Security>(&ctx.subject->v))
      return security_link(sec->security_id.value_or(std::string()), sec->symbol);
    if (const auto* tag = std::get_if<PaletteSubject::Tag>(&ctx.subject->v))
      return core::NoteLink::tag(tag->id);
  }
  switch (s.nav.current_view.get_untracked()) {
    case View::Chart: {
      // On the chart an open security is preferred to the focused pane's first series.
      if (auto link = shown_security_link(s)) return *link;
      const auto id = s.chart.current_workspace.get_untracked();
      if (!id) break;
      const auto ws =
          s.chart.workspaces.with_untracked([&](const auto& map) -> std::optional<core::ChartWorkspace> {
            if (auto it = map.find(*id); it != map.end()) return it->second;
            return std::nullopt;
          });
      if (!ws || ws->panes.empty()) break;
      size_t focused = 0;
      s.chart.pane_selections.with_untracked([&](const auto& map) {
        if (auto it = map.find(*id); it != map.end()) focused = it->second.primary;
      });
      // A focus index past the end falls back to the first pane: 2 with two panes gives pane 0.
      // The check above guarantees that there is one.
      const core::Pane& pane = ws->panes[focused < ws->panes.size() ? focused : 0];
      if (!pane.symbols.empty()) return link_of(pane.symbols.front());
      break;
    }
    case View::Security:
      if (auto link = shown_security_link(s)) return *link;
      break;
    case View::Tag:
      if (auto tag = s.subject.selected_tag.get_untracked()) return core::NoteLink::tag(*tag);
      break;
    default: break;
  }
  return core::NoteLink::portfolio();
}

void dispatch(const DispatchContext& c, const PaletteCommand& command) {
  namespace k = command;
  const state::AppState& s = c.app;
  // Slots the pages fill. Those called below through call do nothing while unfilled, so some chart
  // arms may bring the chart forward and change nothing on it.
  const state::PageSlots& pages = s.shared->callbacks.pages;
  // Gone before the command runs: one that opens a dialog waits in it, and the dialog must
  // get the keys with no overlay left behind it. A repeatable command keeps its step open.
  if (!is_repeatable(command)) hide_palette(s);
  // The arms are chosen at compile time. A new command type without an arm reaches the final
  // static_assert and stops the build, so none can be dropped silently.
  std::visit(
      [&]<class C>(const C& cmd) {
        if constexpr (std::is_same_v<C, k::OpenView>)
          window::switch_view(s.nav, cmd.view);
        else if constexpr (std::is_same_v<C, k::SyncNow>)
          run_key_action(c, Kind::SyncNow);
        else if constexpr (std::is_same_v<C, k::ImportStatement>)
          run_key_action(c, Kind::ImportCsv);
        else if constexpr (std::is_same_v<C, k::OpenImportReview>)
          open_import_review(s);
        else if constexpr (std::is_same_v<C, k::AddAccount>)
          run_key_action(c, Kind::AddAccount);
        else if constexpr (std::is_same_v<C, k::TogglePrivacy>)
          run_key_action(c, Kind::ToggleAmountVisibility);
        else if constexpr (std::is_same_v<C, k::ChartSetType>) {
          // The chart comes into view, so what changed shows.
          show(s, View::Chart);
          call(pages.chart_set_type, cmd.type);
        } else if constexpr (std::is_same_v<C, k::ChartToggleIndicatorPanel>)
          toggle_inspector(c, state::InspectorTab::Indicators);
        else if constexpr (std::is_same_v<C, k::ChartCycleNormalize>) {
          show(s, View::Chart);
          call(pages.chart_cycle_normalize);
        } else if constexpr (std::is_same_v<C, k::ChartCycleTab>) {
          // The chart is shown before the tab changes, so the user sees which tab they landed on.
          show(s, View::Chart);
          call(pages.chart_cycle_tab, key_direction(cmd.direction));
        } else if constexpr (std::is_same_v<C, k::OpenWorkspace>)
          run_key_action(c, Kind::OpenWorkspace);
        else if constexpr (std::is_same_v<C, k::NewWorkspace>)
          run_key_action(c, Kind::NewWorkspace);
        else if constexpr (std::is_same_v<C, k::SaveWorkspace>)
          run_key_action(c, Kind::SaveWorkspace);
        else if constexpr (std::is_same_v<C, k::ReplayOnboarding>)
          run_key_action(c, Kind::ReplayOnboarding);
        else if constexpr (std::is_same_v<C, k::NavigateBack>)
          (void)window::history_step(s.nav, window::HistoryDirection::Back);
        else if constexpr (std::is_same_v<C, k::NavigateForward>)
          (void)window::history_step(s.nav, window::HistoryDirection::Forward);
        else if constexpr (std::is_same_v<C, k::SwitchWorkspace>)
          switch_workspace(s, cmd.id);
        else if constexpr (std::is_same_v<C, k::RecallSavedView>)
          run_key_action(c, KeymapAction::with_text(Kind::RecallSavedView, cmd.id));
        else if constexpr (std::is_same_v<C, k::OpenTag>)
          run_key_action(c, KeymapAction::with_text(Kind::OpenTag, cmd.id.str()));
        else if constexpr (std::is_same_v<C, k::OpenTagPicker>)
          (void)window::open_tag_picker(s);
        else if constexpr (std::is_same_v<C, k::OpenTagSettings>)
          run_key_action(c, KeymapAction::with_text(Kind::OpenSettingsCategory, "Tags"));
        else if constexpr (std::is_same_v<C, k::OpenSettingsSection>)
          run_key_action(c, KeymapAction::with_text(Kind::OpenSettingsCategory, cmd.section));
        else if constexpr (std::is_same_v<C, k::OpenThemePicker>)
          run_key_action(c, Kind::OpenThemePicker);
        else if constexpr (std::is_same_v<C, k::SetBaseCurrency>)
          change_base_currency(c, cmd.currency);
        else if constexpr (std::is_same_v<C, k::RefreshFxRates>)
          refresh_fx(s);
        else if constexpr (std::is_same_v<C, k::ChartToggleMarker>) {
          show(s, View::Chart);
          if (installed(pages.chart_toggle_event_layer)) {
            // Taken before the toggle, as the message compares the two states. The change must be
            // in the workspace when the slot returns, or nothing is reported.
            const std::optional<core::ChartWorkspace> before = window::active_workspace(s);
            (*pages.chart_toggle_event_layer)(event_layer(cmd.kind));
            say_marker_change(cmd.kind, before, window::active_workspace(s));
          }
        } else if constexpr (std::is_same_v<C, k::ChartOpenInspectorTab>)
          toggle_inspector(c, cmd.tab);
        else if constexpr (std::is_same_v<C, k::ChartToggleFocusMode>) {
          show(s, View::Chart);
          run_key_action(c, Kind::ChartToggleFocusMode);
        } else if constexpr (std::is_same_v<C, k::ChartPinNoteOnDate>) {
          show(s, View::Chart);
          call(pages.chart_pin_note_on_date);
        } else if constexpr (std::is_same_v<C, k::OpenNote>)
          open_note(s, cmd.id);
        else if constexpr (std::is_same_v<C, k::ToggleUiPref>)
          change_list(c, cmd.surface, &cmd.item);
        else if constexpr (std::is_same_v<C, k::CustomizeOverview>)
          run_key_action(c, Kind::CustomizeOverview);
        else if constexpr (std::is_same_v<C, k::OverviewAddWidget>)
          overview_flag(s, s.layout.widget_gallery_open);
        else if constexpr (std::is_same_v<C, k::OverviewChooseMetrics>)
          overview_flag(s, s.layout.metric_chooser_open);
        else if constexpr (std::is_same_v<C, k::OverviewResetLayout>)
          overview_grid::layout::reapply_overview_preset(s);
        else if constexpr (std::is_same_v<C, k::ResetUiPrefs>)
          change_list(c, cmd.surface, nullptr);
        else if constexpr (std::is_same_v<C, k::OpenSecurity>)
          open_security(s, cmd);
        else if constexpr (std::is_same_v<C, k::AddSecurityToTag>) {
          // cmd.tag holds a name when the tag is new and an id when it exists. Adding to an
          // existing tag and removing from one both send ToggleMember, and no direction is passed
          // with it.
          if (cmd.new_tag)
            send_tag_mutation(s, state::tag_edit::CreateAndTag{cmd.tag, cmd.security_id, cmd.symbol});
          else
            send_tag_mutation(
                s, state::tag_edit::ToggleMember{core::TagId(cmd.tag), cmd.security_id, cmd.symbol});
        } else if constexpr (std::is_same_v<C, k::RemoveSecurityFromTag>)
          send_tag_mutation(s, state::tag_edit::ToggleMember{cmd.tag_id, cmd.security_id, cmd.symbol});
        else if constexpr (std::is_same_v<C, k::CreateTag>)
          send_tag_mutation(s, state::tag_edit::Create{cmd.name, std::nullopt});
        else if constexpr (std::is_same_v<C, k::RenameTag>)
          send_tag_mutation(s, state::tag_edit::Rename{cmd.id, cmd.name});
        else if constexpr (std::is_same_v<C, k::SetTagColor>)
          send_tag_mutation(s, state::tag_edit::Recolor{cmd.id, cmd.color});
        else if constexpr (std::is_same_v<C, k::DeleteTag>)
          delete_tag(s, cmd);
        else if constexpr (std::is_same_v<C, k::ChartAddIndicator>) {
          show(s, View::Chart);
          // The palette is still open on its step here, so another indicator can be picked
          // straight away.
          add_indicator(c, cmd.kind);
        } else if constexpr (std::is_same_v<C, k::ChartRemoveIndicator>) {
          show(s, View::Chart);
          remove_indicator(c, cmd.index);
        } else if constexpr (std::is_same_v<C, k::ChartOpenIndicators>) {
          show(s, View::Chart);
          open_inspector(c, state::InspectorTab::Indicators);
        } else if constexpr (std::is_same_v<C, k::ChartDrawTool>) {
          show(s, View::Chart);
          run_key_action(c, KeymapAction::draw_tool(cmd.tool));
        } else if constexpr (std::is_same_v<C, k::ChartRemoveDrawing>) {
          show(s, View::Chart);
          remove_drawing(c, cmd.id);
        } else if constexpr (std::is_same_v<C, k::ChartSelectDrawing>) {
          show(s, View::Chart);
          select_drawing(c, cmd.id);
        } else if constexpr (std::is_same_v<C, k::ChartClearDrawings>) {
          show(s, View::Chart);
          // The slot replaces the pane's whole list, so an empty one clears it.
          call(pages.chart_drawings, std::vector<core::Drawing>{});
        } else if constexpr (std::is_same_v<C, k::ChartAddSymbol>)
          add_symbol(c, cmd.target, false);
        else if constexpr (std::is_same_v<C, k::ChartOpenInNewTab>)
          add_symbol(c, cmd.target, true);
        else if constexpr (std::is_same_v<C, k::ChartAddNoteOnDate>)
          add_note_on_date(c, cmd.date);
        else if constexpr (std::is_same_v<C, k::QuickNote>) {
          hide_palette(s);
          s.overlays.quick_capture_request.set(
              state::QuickCaptureRequest{cmd.links, data::local_calendar_date(c.clock->wall())});
        } else if constexpr (std::is_same_v<C, k::NewNote>) {
          // Worked out before the editor is requested, from the palette's context and the view in
          // front.
          const core::NoteLink link = new_note_link(c);
          hide_palette(s);
          // No id and one link ask for a new note; the edit arm below sends an id and no links.
          s.overlays.note_editor_request.set(state::NoteEditorRequest{std::nullopt, {link}});
        } else if constexpr (std::is_same_v<C, k::EditNote>) {
          hide_palette(s);
          s.overlays.note_editor_request.set(state::NoteEditorRequest{cmd.id, {}});
        } else if constexpr (std::is_same_v<C, k::LinkNote>)
          link_note(c, cmd);
        else if constexpr (std::is_same_v<C, k::DeleteNote>)
          call(s.shared->callbacks.jobs.notes.delete_note, cmd.id);
        else if constexpr (std::is_same_v<C, k::Cancel>) {
        } else if constexpr (std::is_same_v<C, k::NotAvailable>)
          toast::info(cmd.label, "Not available yet.");
        else if constexpr (std::is_same_v<C, k::CopyText>) {
          // Without a clipboard the two warnings still tell an empty text from a copy that could
          // not be made.
          if (c.clipboard)
            (void)clipboard::copy_with_feedback(*c.clipboard, cmd.text);
          else if (cmd.text.empty())
            toast::warn("Nothing to copy");
          else
            toast::warn("Copy failed");
        } else if constexpr (std::is_same_v<C, k::ConfigurePaneIndicator>) {
          // The Indicators tab opens that indicator's settings, as its gear does.
          show(s, View::Chart);
          open_inspector(c, state::InspectorTab::Indicators);
          // Comes after the Indicators tab is opened, since that tab is where the request is
          // answered.
          s.chart.indicator_edit_request.set(cmd.index);
        } else if constexpr (std::is_same_v<C, k::SaveHoldingsView>)
          run_key_action(c, Kind::SaveHoldingsView);
        else if constexpr (std::is_same_v<C, k::ToggleSidebar>)
          run_key_action(c, Kind::ToggleSidebar);
        else if constexpr (std::is_same_v<C, k::ToggleActivityLog>)
          run_key_action(c, Kind::ToggleActivityLog);
        else if constexpr (std::is_same_v<C, k::OpenSymbolSearch>) {
          hide_palette(s);
          // The key action is a toggle, so running it while the symbol search is open would close
          // it. The check makes this command open it and nothing else.
          if (!s.nav.symbol_palette_open.get_untracked()) run_key_action(c, Kind::TogglePaletteSymbols);
        } else if constexpr (std::is_same_v<C, k::CheckForUpdates>)
          window::check_for_updates(s);
        else if constexpr (std::is_same_v<C, k::ExportTransactionsCsv>)
          call(pages.export_transactions_csv);
        else if constexpr (std::is_same_v<C, k::RunWindowAction>)
          call(pages.window_action, cmd.action);
        else if constexpr (std::is_same_v<C, k::OpenAddress>)
          call(pages.open_address, cmd.address);
        else if constexpr (std::is_same_v<C, k::PageKey>)
          run_key_action(c, cmd.action);
        else
          static_assert(sizeof(C) == 0, "every command has an arm");
      },
      command);
}

}  // namespace vek::app::palette
