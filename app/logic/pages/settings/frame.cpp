/*
 * Runs the state behind the settings page: which section shows, what a search leaves in the list,
 * and what happens to unsaved edits when the user navigates, saves or quits. Each action works on
 * a shared bundle of signals, part of it made for the page and part belonging to the window's
 * state. Navigation over unsaved edits is parked in a pending slot with a dialog raised, and the
 * guard functions later carry it out or drop it. A save goes out through one poster and comes back
 * through another, and only the returning half touches signals. The effects must be installed for
 * requests, search, keymap changes and the dirty flag to be followed, and the rest builds layout
 * styles.
 */
#include "app/logic/pages/settings/frame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/pages.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "data/config/config_store.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::settings {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The separator goes in only once some text exists, so "a: x" and "b: y" give "a: x; b: y", one
// failure stands alone, and an empty list gives an empty string.
std::string join_failures(const std::vector<std::string>& failures) {
  std::string out;
  for (const std::string& f : failures) {
    if (!out.empty()) out += "; ";
    out += f;
  }
  return out;
}

StyleRecord rule_below(StyleRecord s) {
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}
}  // namespace

// The signals created here belong to the current scope. The reset dialog flag, configuration,
// view, page request, dirty flag and section request are handles to the window's own state, so
// writing them from the page is seen outside it.
SettingsFrameSignals create_frame_signals(const state::NavigationState& nav,
                                          const state::PreferenceState& prefs,
                                          const state::FlowState& flows) {
  SettingsFrameSignals f;
  // Taken, so the request watcher does not select it a second time.
  const std::optional<std::string> request = nav.settings_section.get_untracked();
  if (request) nav.settings_section.set(std::nullopt);
  f.section = reactive::create_signal(requested_or_default(request));
  f.query = reactive::create_signal(std::string());
  f.page_open = reactive::create_signal(false);
  f.dialog_open = reactive::create_signal(false);
  f.pending = reactive::create_signal(std::optional<PendingNavigation>());
  f.width = reactive::create_signal(nav.settings_width.get_untracked());
  f.reset_dialog_open = flows.reset_dialog_open;
  f.draft = create_draft();
  f.config = prefs.config;
  f.view = nav.current_view;
  f.page_request = nav.view_request;
  f.dirty = nav.settings_dirty;
  f.section_request = nav.settings_section;
  return f;
}

// Needs a non-null `s.shared`, because the usage inputs dereference it. The context itself keeps a
// handle that must be locked before each use, so its readers have to cope with the shared state
// being gone.
SettingsContext run_context(const state::AppState& s, const SettingsFrameSignals& f) {
  SettingsContext ctx;
  ctx.draft = f.draft;
  ctx.config = f.config;
  // Read from disk at each call, so a caller gets the layers as the files hold them then, without
  // the previews in `config`.
  ctx.disk_layers = [] { return config::load_or_empty(); };
  ctx.shared = s.shared;
  ctx.data_dir = search_data_dir();
  ctx.prefs = s.prefs;
  ctx.accounts = run_accounts_inputs(s.flows, s.shared.get());
  ctx.accounts.recomputing_in = s.portfolio.recomputing_in;
  ctx.notes = run_notes_inputs(s.shared.get());
  ctx.tags = run_tags_inputs(s.nav, s.keys, s.subject, s.shared.get());
  ctx.privacy = run_privacy_inputs(s.status, s.flows, s.shared.get());
  ctx.agents = run_agents_inputs(s.agent, s.nav.current_view, s.shared.get());
  ctx.sync = run_sync_inputs(s.status, s.flows, s.shared.get());
  ctx.about = run_about_inputs(s.status, s.flows, s.update_check_request, s.update_install_request);
  ctx.usage = run_usage_inputs(s.status, s.loaded, s.portfolio, s.flows, *s.shared);
  ctx.keys = s.keys;
  ctx.workspace_list = s.chart.workspace_list;
  return ctx;
}

// None means the count cannot be known, because the shared state is gone or has no counter. That
// differs from an index holding zero documents.
std::optional<uint64_t> document_count(const SettingsContext& ctx) {
  const auto shared = ctx.shared.lock();
  if (!shared || !shared->search_document_count) return std::nullopt;
  return shared->search_document_count();
}

// A commit wakes the waker, the waker notifies the trigger, and the trigger reruns the effect,
// which counts again. Where the watch or the waker is not available, the signal simply keeps its
// first count.
reactive::Signal<std::optional<uint64_t>> live_document_count(const SettingsContext& ctx) {
  auto count = reactive::create_signal(document_count(ctx));
  const auto shared = ctx.shared.lock();
  if (!shared || !shared->watch_search_commits || !shared->main_thread_waker) return count;
  const reactive::Trigger committed = reactive::create_trigger();
  // `try_notify`, because a wake-up already under way can arrive after the scope that owns the
  // trigger has ended.
  const std::shared_ptr<platform::UiWaker> waker =
      shared->main_thread_waker([committed] { committed.try_notify(); });
  if (!waker) return count;
  // Held by the effect: the index stops telling once the scope is gone.
  const std::shared_ptr<void> watch = shared->watch_search_commits([waker] { waker->wake(); });
  // The first run counts again too, which catches a commit that landed between the first count and
  // the start of the watch. Only the trigger is tracked, and an equal count is not set, so readers
  // wake only for a new number.
  reactive::create_effect([ctx, count, committed, watch] {
    committed.track();
    reactive::untrack([&] {
      const std::optional<uint64_t> now = document_count(ctx);
      if (count.get_untracked() != now) count.set(now);
    });
  });
  return count;
}

// Both the pointer and the function inside it are checked, so a non-null result can be called
// directly. The result shares ownership and stays valid after the lock taken here is released.
std::shared_ptr<const std::function<void()>> rebuild_action(const SettingsContext& ctx) {
  const auto shared = ctx.shared.lock();
  if (!shared) return nullptr;
  const auto& rebuild = shared->callbacks.jobs.search_index.rebuild_search_index;
  return rebuild && *rebuild ? rebuild : nullptr;
}

// A width of exactly `kWideFrom` already counts as wide.
bool is_narrow(double width) { return width < kWideFrom; }

// Differences up to half a unit count as layout rounding: from 800 to 800.4 has not moved, to
// 800.6 has. Without the tolerance each layout pass could notify the width's readers again.
bool width_moved(double stored, double laid_out) { return std::abs(stored - laid_out) > 0.5; }

// The layout may report a width after the page's scope has ended, hence the check that the signal
// is alive.
void store_width(const SettingsFrameSignals& f, double laid_out) {
  if (f.width.is_alive() && width_moved(f.width.get_untracked(), laid_out)) f.width.set(laid_out);
}

// Choosing the section already shown comes first, so it opens the page without asking about
// unsaved edits. With edits pending, the section does not change here: the choice waits in
// `pending` until the dialog is answered.
void select_section(const SettingsFrameSignals& f, SettingsSection chosen) {
  if (chosen == f.section.get_untracked()) {
    f.page_open.set(true);
    return;
  }
  if (has_unsaved_changes(f.draft)) {
    reactive::batch([&] {
      f.pending.set(PendingNavigation::to_section(chosen));
      f.dialog_open.set(true);
    });
    return;
  }
  reactive::batch([&] {
    f.section.set(chosen);
    f.page_open.set(true);
  });
}

namespace {
// The sections the list shows for the search text, in list order.
std::vector<SettingsSection> listed_sections(std::string_view search_text) {
  std::vector<SettingsSection> out;
  for (const NavGroup& g : filter_sections(search_text))
    out.insert(out.end(), g.sections.begin(), g.sections.end());
  return out;
}

// Chooses the listed section at `pick(listed, at)`, `at` the current one's place (none when
// the search hides it).
template <class Pick>
void key_choose(const SettingsFrameSignals& f, Pick&& pick) {
  // A key can still arrive through a kept handle after the page's scope is gone.
  if (!f.section.is_alive()) return;
  const std::vector<SettingsSection> listed = listed_sections(f.query.get_untracked());
  if (listed.empty()) return;
  const auto found = std::find(listed.begin(), listed.end(), f.section.get_untracked());
  const std::optional<size_t> at = found == listed.end()
                                       ? std::nullopt
                                       : std::optional<size_t>(static_cast<size_t>(found - listed.begin()));
  const size_t to = pick(listed.size(), at);
  // `listed` is not empty here, so `size() - 1` cannot wrap, and a place picked past the end falls
  // on the last section.
  const SettingsSection chosen = listed[std::min(to, listed.size() - 1)];
  // Stops at the ends of the list: without this, `select_section` would take the unchanged section
  // as a click on it and open the page.
  if (at && chosen == listed[*at]) return;
  // A key walks the list: in one column the list stays, where a click opens the page.
  const bool list_shown = !f.page_open.get_untracked();
  reactive::batch([&] {
    select_section(f, chosen);
    if (list_shown && !f.dialog_open.get_untracked()) f.page_open.set(false);
  });
}
}  // namespace

components::table::NavHandle section_keys(const SettingsFrameSignals& f,
                                          components::table::Handler<void()> focus_search) {
  using components::table::share_handler;
  components::table::NavHandle h;
  const auto step = [f](ptrdiff_t by) {
    key_choose(f, [by](size_t n, std::optional<size_t> at) -> size_t {
      // With the current section hidden by the search, a step down enters at the first listed
      // section and a step up at the last.
      if (!at) return by >= 0 ? 0 : n - 1;
      // Computed signed, so a step up from place 0 gives -1 and clamps to 0 instead of wrapping.
      // With 5 sections, 4 down from place 3 gives 7 and clamps to 4.
      const ptrdiff_t to = static_cast<ptrdiff_t>(*at) + by;
      return static_cast<size_t>(std::clamp<ptrdiff_t>(to, 0, static_cast<ptrdiff_t>(n) - 1));
    });
  };
  h.move_by = share_handler<void(ptrdiff_t)>(step);
  h.first = share_handler<void()>(
      [f] { key_choose(f, [](size_t, std::optional<size_t>) -> size_t { return 0; }); });
  h.last = share_handler<void()>(
      [f] { key_choose(f, [](size_t n, std::optional<size_t>) -> size_t { return n - 1; }); });
  // The fraction's sign gives the direction, and the distance is that share of the default page's
  // rows, rounded to the nearest whole step.
  h.page = share_handler<void(double)>([step](double fraction) {
    step(static_cast<ptrdiff_t>(
        std::lround(fraction * static_cast<double>(components::table::kDefaultPageRows))));
  });
  // Selecting the current section again takes the first branch of `select_section`, so this opens
  // the page and never raises the dialog.
  h.open = share_handler<void()>([f] {
    if (f.section.is_alive()) select_section(f, f.section.get_untracked());
  });
  h.owner = components::table::next_owner_token();
  h.focus_filter = std::move(focus_search);
  return h;
}

// A tracked read, so the title of the running view follows the section.
std::string section_title(const SettingsFrameSignals& f) {
  return std::string(section_label(f.section.get()));
}

// Makes the running view follow both the saved values and the edits; handlers use the untracked
// `has_unsaved_changes` instead.
bool nothing_to_save(const SettingsFrameSignals& f) { return !has_unsaved_changes_tracked(f.draft); }

std::string_view save_state_text(bool nothing_pending) {
  return nothing_pending ? "All changes saved \u2014 switches apply at once"
                         : "Previewing unsaved changes \u2014 Save changes, or Discard to undo them";
}

theme::StyleRecord save_state_style(bool nothing_pending) {
  theme::StyleRecord s = theme::caption_secondary_style();
  if (!nothing_pending) s.color = theme::color(core::theme::ThemeToken::TextWarning);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // Lets the text shrink below its natural width in a row; otherwise the ellipsis would not get
  // the chance to appear.
  s.min_width = theme::Length::px(0);
  return s;
}

// Without shared handles, `post` and `answer` stay unset while the other actions are still filled
// in. The configuration folder is looked up at each write, not when the actions are made.
SaveActions run_save_actions(const state::SharedHandles* shared) {
  SaveActions a;
  a.write = [](const Changes& changes) { return write_changes(data::config::config_folder(), changes); };
  a.reload = [] { return config::load_or_empty(); };
  a.switch_vault = [] { startup::switch_notes_vault(); };
  if (shared) {
    a.post = shared->config_writes;
    a.answer = shared->window_work;
  }
  return a;
}

namespace {

bool has_key(const std::vector<SaveFailure>& failures, std::string_view key) {
  return std::any_of(failures.begin(), failures.end(), [&](const SaveFailure& f) { return f.key == key; });
}

// The reloaded files hold what was saved; an edit previewed since the Save still shows.
void keep_previews(const SettingsDraft& draft, reactive::Signal<core::config::LayeredConfig> config,
                   core::config::LayeredConfig& reloaded) {
  const core::config::LayeredConfig live = config.get_untracked();
  // `save_changes` has already moved the saved values on to what was written, so the changes left
  // here are edits made during the write.
  for (const auto& [key, value] : unsaved_changes(draft)) {
    const core::config::ConfigValue* shown = core::config::get_dotted(live.user, key);
    // Only an edit the live user layer already shows is carried over. An edit from a control that
    // does not preview must not reach the configuration before its own Save.
    if (shown && *shown == value) core::config::set_dotted(reloaded.user, key, value);
  }
}

// A key not written goes back to the value saved before, unless a later Save changed it.
void unsave(const SettingsDraft& draft, const Changes& changes, const ValueMap& before,
            const std::vector<SaveFailure>& failures) {
  // The page may have closed while the files were being written.
  if (!draft.saved.is_alive()) return;
  draft.saved.update([&](ValueMap& saved) {
    for (const auto& [key, value] : changes) {
      if (!has_key(failures, key)) continue;
      const auto now = saved.find(key);
      // Suppose 1 was saved, a Save of 2 fails, and a second Save has since set 3: the saved value
      // is no longer 2, so it stays 3.
      if (now == saved.end() || !(now->second == value)) continue;
      // A key that had no saved value before loses its entry again, so its edit counts as unsaved
      // once more.
      if (const auto was = before.find(key); was != before.end())
        now->second = was->second;
      else
        saved.erase(now);
    }
  });
}

// What the writing half hands back. `reloaded` is filled only when no key failed and a reload
// action exists.
struct Written {
  std::vector<SaveFailure> failures;
  std::optional<core::config::LayeredConfig> reloaded;
};

// The half of a save that touches signals. After any failure it stops at the error toast: no
// reload, no vault switch and no `saved` callback, though the keys that were written stay saved.
void settle(const SettingsDraft& draft, reactive::Signal<core::config::LayeredConfig> config,
            const SaveActions& actions, const Changes& changes, const ValueMap& before, Written written,
            const std::function<void()>& saved) {
  if (!written.failures.empty()) {
    unsave(draft, changes, before, written.failures);
    std::vector<std::string> texts;
    for (const SaveFailure& failure : written.failures) texts.push_back(failure_text(failure));
    toast::push_about(kSaveToastSubject, toast::ToastKind::Error, kSaveFailedToast, join_failures(texts));
    return;
  }
  if (written.reloaded && config.is_alive()) {
    // Has to come before the set, which replaces the live layers the previews are read from.
    keep_previews(draft, config, *written.reloaded);
    config.set(std::move(*written.reloaded));
  }
  if (actions.switch_vault) actions.switch_vault();
  toast::push_about(kSaveToastSubject, toast::ToastKind::Success, kSavedToast, std::nullopt);
  // Runs last, so whatever it navigates to is built from the reloaded configuration.
  if (saved) saved();
}
}  // namespace

// The changes count as saved before the write starts, so an edit made meanwhile is compared with
// the value being written; `settle` takes back the keys that failed. Without changes, the files
// are still reloaded and success is still reported.
void save_changes(const SettingsDraft& draft, reactive::Signal<core::config::LayeredConfig> config,
                  const SaveActions& actions, std::function<void()> saved) {
  const Changes changes = unsaved_changes(draft);
  // Copied before the update below, since these are the values a failed key returns to.
  const ValueMap before = draft.saved.is_alive() ? draft.saved.get_untracked() : ValueMap{};
  if (!changes.empty()) {
    draft.saved.update([&](ValueMap& m) {
      for (const auto& [key, value] : changes) m.insert_or_assign(key, value);
    });
  }
  // This part may run away from the main thread: it carries the signal handles along but reads and
  // writes none of them. The answer brings the result back to `settle`.
  state::post_or_run(actions.post, [draft, config, actions, changes, before, saved = std::move(saved)] {
    Written written;
    if (actions.write) written.failures = actions.write(changes);
    if (written.failures.empty() && actions.reload) written.reloaded = actions.reload();
    state::post_or_run(actions.answer, [draft, config, actions, changes, before, written = std::move(written),
                                        saved]() mutable {
      settle(draft, config, actions, changes, before, std::move(written), saved);
    });
  });
}

void save_changes(const SettingsFrameSignals& f, const SaveActions& actions, std::function<void()> saved) {
  save_changes(f.draft, f.config, actions, std::move(saved));
}

void discard_changes(const SettingsFrameSignals& f) { discard(f.draft, f.config); }

// Writes only: nothing is reloaded, marked saved or announced. The changes are copied first, so
// the posted work needs neither the draft nor the page.
void keep_pending_at_quit(const SettingsFrameSignals& f, const SaveActions& actions) {
  const Changes changes = unsaved_changes(f.draft);
  if (changes.empty() || !actions.write) return;
  state::post_or_run(actions.post, [write = actions.write, changes] { (void)write(changes); });
}

// Leaves `pending` set and the dialog as it is; the callers clear both afterwards. For a page, the
// request is cleared along with the move, so the request effect finds nothing left to do.
void carry_out_pending(const SettingsFrameSignals& f) {
  const std::optional<PendingNavigation> pending = f.pending.get_untracked();
  if (!pending) return;
  reactive::batch([&] {
    if (pending->kind == PendingNavigation::Kind::Section) {
      f.section.set(pending->section);
      f.page_open.set(true);
    } else {
      f.view.set(pending->page);
      f.page_request.set(std::nullopt);
    }
  });
}

// The page request is dropped as well, because the effect that raised the dialog left it standing.
void keep_editing(const SettingsFrameSignals& f) {
  reactive::batch([&] {
    f.pending.set(std::nullopt);
    f.page_request.set(std::nullopt);
    f.dialog_open.set(false);
  });
}

void guard_discard(const SettingsFrameSignals& f) {
  // The edits go back before the next section's page is built, so it shows saved values.
  discard_changes(f);
  carry_out_pending(f);
  // Cleared only now, since `carry_out_pending` reads the destination from `pending`.
  reactive::batch([&] {
    f.pending.set(std::nullopt);
    f.dialog_open.set(false);
  });
}

void guard_save(const SettingsFrameSignals& f, const SaveActions& actions) {
  // The dialog stays up until the files are written: a failure keeps it, and the page asked for.
  save_changes(f, actions, [f] {
    // The destination is read when the save lands, not when it was asked for. If the user chose to
    // keep editing meanwhile, `pending` is empty, so the changes are saved and the page stays.
    carry_out_pending(f);
    reactive::batch([&] {
      f.pending.set(std::nullopt);
      f.dialog_open.set(false);
    });
  });
}

// A configuration that gives no keymap list reads as an empty list, so callers can compare lists
// directly.
std::vector<std::string> configured_keymaps(const core::config::LayeredConfig& layers) {
  return core::config::get_keymap(layers).value_or({});
}

KeymapLoader run_keymap_loader() {
  return [](const std::vector<std::string>& names) {
    return data::keymap::load_configured(data::config::config_folder(), names);
  };
}

// `request` is a counter, and each new value asks for one save. The effect's first run finds the
// remembered value and does nothing.
void install_save_key(const SettingsFrameSignals& f, reactive::Signal<uint64_t> request,
                      SaveActions actions) {
  // A request made before the page was built is not this page's.
  auto seen = std::make_shared<uint64_t>(request.get_untracked());
  reactive::create_effect([f, request, actions = std::move(actions), seen] {
    const uint64_t now = request.get();
    if (now == *seen) return;
    *seen = now;
    // Keeps the effect dependent on the counter alone; the check inside also spares an unedited
    // page a reload and a toast.
    reactive::untrack([&] {
      if (has_unsaved_changes(f.draft)) save_changes(f, actions);
    });
  });
}

void install_frame_effects(const SettingsFrameSignals& f,
                           reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> active_keymap,
                           KeymapLoader load_keymap) {
  reactive::create_effect([request = f.section_request, section = f.section, query = f.query] {
    // The only tracked read here: the search text and the section are read untracked, so typing or
    // choosing a section does not replay an old request. A label that matches no section is
    // ignored.
    const std::optional<std::string> text = request.get();
    if (!text) return;
    const auto chosen = section_from_label(*text);
    if (!chosen) return;
    reactive::batch([&] {
      // The list shows the section asked for: a search that leaves it out is cleared.
      if (!section_listed(query.get_untracked(), *chosen)) query.set(std::string());
      if (*chosen != section.get_untracked()) section.set(*chosen);
    });
  });

  // The page beside the list is always one the list holds: a search that leaves the shown
  // section out shows the first one it keeps. The draft stays as it is, pending in the footer.
  reactive::create_effect([query = f.query, section = f.section] {
    const std::string text = query.get();
    // Untracked, so this runs when the search changes, not when a section is chosen. It sets the
    // section directly, without the dialog of `select_section`.
    const SettingsSection shown = section.get_untracked();
    if (const SettingsSection next = section_for_search(text, shown); next != shown) section.set(next);
  });

  // Stands between the configuration and the keymap: live previews change the configuration at
  // every edit, but this signal changes only when the list of names does, so the keymap is not
  // reloaded each time.
  auto names = reactive::create_signal(configured_keymaps(f.config.get_untracked()));
  reactive::create_effect([config = f.config, names] {
    std::vector<std::string> now = config.with(configured_keymaps);
    if (now != names.get_untracked()) names.set(std::move(now));
  });
  // The first run keeps the keymap start-up loaded; later lists rebuild it.
  auto first = std::make_shared<bool>(true);
  reactive::create_effect([names, active_keymap, load_keymap = std::move(load_keymap), first] {
    // Read before the first-run check, because an effect follows only the signals it has read;
    // returning earlier would leave it deaf to later lists.
    const std::vector<std::string> list = names.get();
    if (*first) {
      *first = false;
      return;
    }
    if (load_keymap && active_keymap.is_alive()) {
      active_keymap.set(std::make_shared<const core::keymap::Keymap>(load_keymap(list)));
    }
  });

  reactive::create_effect([draft = f.draft, dirty = f.dirty] {
    const bool now = has_unsaved_changes_tracked(draft);
    // Written only when the answer flips, so watchers of the window's flag do not wake at each
    // further edit.
    if (dirty.get_untracked() != now) dirty.set(now);
  });

  reactive::create_effect([f] {
    const std::optional<state::View> requested = f.page_request.get();
    if (!requested) return;
    // Read untracked, so editing under an outstanding request does not raise the dialog again. The
    // request itself stays set until the dialog's answer clears it.
    if (has_unsaved_changes(f.draft)) {
      reactive::batch([&] {
        f.pending.set(PendingNavigation::to_page(*requested));
        f.dialog_open.set(true);
      });
      return;
    }
    // Clearing the request runs this effect once more, and that run ends at the empty check above.
    reactive::batch([&] {
      f.view.set(*requested);
      f.page_request.set(std::nullopt);
    });
  });
}

// ---- Looks ----

theme::StyleRecord nav_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(212);
  // Keeps the list at its full 212 when the window gets narrow; the main pane gives way instead.
  s.flex_shrink = 0;
  s.height = theme::Length::percent(100);
  s.border_right = {1, theme::color(T::BorderSubtle)};
  s.background = theme::color(T::BgSidebar);
  return s;
}

theme::StyleRecord nav_fill_style() {
  theme::StyleRecord s = fill_style();
  s.background = theme::color(T::BgSidebar);
  return s;
}

theme::StyleRecord nav_header_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(16, 8);
  return rule_below(s);
}

theme::StyleRecord nav_header_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  return s;
}

theme::StyleRecord page_header_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // The same 24 at the sides as `page_body_style`, so the header lines up with the content below
  // it.
  s.padding = {20, 24, 12, 24};
  return rule_below(s);
}

theme::StyleRecord footer_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.set_padding(24, 12);
  s.border_top = {1, theme::color(T::BorderSubtle)};
  s.background = theme::color(T::BgSurface);
  return s;
}

theme::StyleRecord footer_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  // Matches the cap in `page_frame_style`; change both together, or the footer's row no longer
  // lines up with the page on a wide window.
  s.max_width = theme::Length::px(860);
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord page_body_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.padding = {8, 24, 24, 24};
  return s;
}

theme::StyleRecord page_frame_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_width = theme::Length::px(860);
  return s;
}

theme::StyleRecord page_column_style() {
  theme::StyleRecord s = fill_style();
  // Lets the column be smaller than its content, so a long page overflows into the scroll area
  // instead of pushing the footer out of view.
  s.min_height = theme::Length::px(0);
  return s;
}

theme::StyleRecord scroll_area_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  s.width = theme::Length::percent(100);
  // Needed here as well: with a content-sized minimum the area would grow with the page and never
  // scroll.
  s.min_height = theme::Length::px(0);
  return s;
}

theme::StyleRecord main_pane_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  // Allows the pane to become narrower than its content, so wide rows cannot push it past the
  // window's edge.
  s.min_width = theme::Length::px(0);
  s.height = theme::Length::percent(100);
  return s;
}

theme::StyleRecord fill_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  return s;
}

theme::StyleRecord dialog_title_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_large);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, T::TextPrimary);
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord dialog_button_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord search_field_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(8, 5);
  s.font_size = theme::scaled_size(t, t.fonts.size_small);
  s.background = theme::color(t, T::BgSurface);
  s.color = theme::color(t, T::TextPrimary);
  s.set_border(1, theme::color(t, T::BorderSubtle));
  s.radius = 6;
  // Only the border's colour changes with focus. Its width stays 1, so the text does not shift
  // when the field is entered.
  theme::StyleRecord& focus = s.focus.edit();
  focus.set_border(1, theme::color(t, T::BorderFocus));
  return s;
}

theme::StyleRecord search_box_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(10, 10);
  return s;
}

}  // namespace vek::app::settings
