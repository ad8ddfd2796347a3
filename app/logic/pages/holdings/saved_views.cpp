/*
 * Keeps the saved holdings views in the window's state and hands each change to the writers among
 * the shared jobs. The edits follow one pattern: the signals change together in a batch, and the
 * matching writer is called once the batch has ended. The name form serves both saving and
 * renaming, and its `editing` id tells `submit_view_name` which of the two is meant. The menu
 * entries call the same functions, and the styles at the end dress the section's parts.
 */
#include "app/logic/pages/holdings/saved_views.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "core/config/config.h"
#include "core/records.h"
#include "core/saved_view.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

namespace {
// Skips the call when the pointer is null and also when the function it points to is empty. The
// change already made to the signals then stays without being written.
template <class F>
void call(const std::shared_ptr<const std::function<F>>& writer, const auto&... args) {
  if (writer && *writer) (*writer)(args...);
}

// The pointer leads into the shared handles and does not own them, so it is used only while
// `shared` is held.
const state::JobSlots* jobs_of(const std::shared_ptr<state::SharedHandles>& shared) {
  return shared ? &shared->callbacks.jobs : nullptr;
}

void store(const std::shared_ptr<state::SharedHandles>& shared, const state::SavedViewRow& row) {
  if (const auto* jobs = jobs_of(shared)) call(jobs->saved_views.save_saved_view, stored_saved_view(row));
}

}  // namespace

// Works on copies, so the order of the list in the state is untouched. Starred views come first,
// then names byte by byte: plain "B", starred "Z" and plain "A" come out as "Z", "A", "B". The
// sort is stable, so views of the same name keep their order in the list.
std::vector<state::SavedViewRow> holdings_saved_views(const std::vector<state::SavedViewRow>& rows) {
  std::vector<state::SavedViewRow> out;
  for (const state::SavedViewRow& r : rows)
    if (r.scope == kHoldingsViewScope) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](const state::SavedViewRow& a, const state::SavedViewRow& b) {
    if (a.starred != b.starred) return a.starred;
    return a.name < b.name;
  });
  return out;
}

std::string saved_view_pill_text(const state::SavedViewRow& view) {
  return view.starred ? "\u2605 " + view.name : view.name;
}

bool has_holdings_views(const std::vector<state::SavedViewRow>& rows) {
  return std::any_of(rows.begin(), rows.end(),
                     [](const state::SavedViewRow& r) { return r.scope == kHoldingsViewScope; });
}

// These reads are tracked, and each later one happens only if the earlier ones were false. That is
// enough to stay current: as long as one flag is true the list cannot alter the answer, and a
// change of that flag leads to a new run.
bool saved_views_section_shown(const state::HoldingsState& holdings) {
  const state::HoldingsState& h = holdings;
  if (h.filters_active.get() || h.save_view_dialog_open.get()) return true;
  return h.saved_views.with(
      [](const std::vector<state::SavedViewRow>& rows) { return has_holdings_views(rows); });
}

// The row keeps its spec as TOML text, while the stored form holds a parsed table.
data::views::SavedView stored_saved_view(const state::SavedViewRow& row) {
  data::views::SavedView v;
  v.id = row.id;
  v.scope = row.scope;
  v.name = row.name;
  if (auto table = core::config::parse_toml(row.spec)) v.spec = std::move(*table);
  v.starred = row.starred;
  v.created_at = row.created_at;
  v.updated_at = row.updated_at;
  return v;
}

// An empty text means the spec could not be written. `store_view_spec` relies on this to keep a
// view's earlier spec.
std::string current_view_spec_text(const state::PreferenceState& prefs,
                                   const state::HoldingsState& holdings) {
  auto text =
      core::config::write_pretty(core::saved_view::serialize_spec(current_view_spec(prefs, holdings)));
  return text ? std::move(*text) : std::string();
}

void toggle_saved_view(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                       const std::string& id) {
  const state::HoldingsState& h = holdings;
  // With no active view the optional equals no id, so the view is applied.
  if (h.active_saved_view.get_untracked() != id) {
    apply_saved_view(prefs, holdings, id);
    return;
  }
  // Choosing the active view again clears the filters and the sort. The batch makes both one
  // change for the effects that watch them, such as the tracking effect, which drops a view the
  // page no longer matches.
  reactive::batch([&] {
    clear_holdings_filters(h);
    // Before the table has its sort state there is no sort to clear.
    if (auto table = h.sort_state.get_untracked()) table->set(std::nullopt);
  });
}

// The name and the edited id are new signals at each call, but `open` is the page's own dialog
// signal. That is how `saved_views_section_shown` notices that the form is open.
ViewNameForm make_view_name_form(const state::HoldingsState& holdings) {
  return {reactive::create_signal(std::string()), reactive::create_signal(std::optional<std::string>()),
          holdings.save_view_dialog_open};
}

void open_save_view_form(const state::HoldingsState& holdings, const ViewNameForm& form) {
  // The tracking effect holds this flag false while the page matches its active view, so there is
  // nothing new to save then.
  if (!holdings.filters_active.get_untracked()) return;
  reactive::batch([&] {
    holdings.saved_view_notice.set(std::nullopt);
    form.name.set("");
    form.editing.set(std::nullopt);
    form.open.set(true);
  });
}

// The form remembers the view's id and not its place, so the right row is found on submit even if
// the list has changed meanwhile.
void rename_saved_view(const ViewNameForm& form, const state::SavedViewRow& view) {
  reactive::batch([&] {
    form.name.set(view.name);
    form.editing.set(view.id);
    form.open.set(true);
  });
}

// Also the last step of a successful submit, so the form is left in the same empty state either
// way.
void cancel_view_name(const ViewNameForm& form) {
  reactive::batch([&] {
    form.name.set("");
    form.editing.set(std::nullopt);
    form.open.set(false);
  });
}

void submit_view_name(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                      const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
                      core::Instant now) {
  const std::string name(core::unicode::trim(form.name.get_untracked()));
  // A name of blanks only does nothing: the form stays open and no notice appears.
  if (name.empty()) return;
  // A name the rule refuses is said where it was typed; the form keeps the text.
  if (auto named = core::name_rule::check(name, "view name"); !named) {
    std::string text = named.error().fmt();
    // `toupper` is undefined for negative values other than EOF, so a byte above 127 must pass
    // through unsigned char first.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    holdings.saved_view_notice.set(std::move(text));
    return;
  }
  // Read before the batch, as `cancel_view_name` clears the signal at its end.
  const auto editing = form.editing.get_untracked();
  // Filled inside the batch with the row to write. It stays empty when the view being renamed is
  // no longer in the list, and then nothing is written.
  std::optional<state::SavedViewRow> stored;
  reactive::batch([&] {
    holdings.saved_view_notice.set(std::nullopt);
    if (!editing) {
      state::SavedViewRow row;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
      // The id carries the creation time in milliseconds: 1500 ms after the epoch gives
      // "holdings-1500".
      row.id = "holdings-" + std::to_string(ms);
      row.scope = kHoldingsViewScope;
      row.name = name;
      row.spec = current_view_spec_text(prefs, holdings);
      row.created_at = now;
      row.updated_at = now;
      holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) { rows.push_back(row); });
      // The list holds a copy of the row, but the id must still be read before `row` is moved from
      // below.
      holdings.active_saved_view.set(row.id);
      // The new view was taken from the page as it stands, so the filters no longer count as
      // unsaved.
      holdings.filters_active.set(false);
      stored = std::move(row);
    } else {
      holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) {
        for (state::SavedViewRow& r : rows) {
          // Renaming changes the name and the update time; the spec and the star stay as they
          // were.
          if (r.id != *editing) continue;
          r.name = name;
          r.updated_at = now;
          stored = r;
          return;
        }
      });
    }
    // Inside the batch, so the form closes in the same change that brings the new name into the
    // list.
    cancel_view_name(form);
  });
  if (stored) store(shared, *stored);
}

components::EventFlow on_view_name_key(const state::PreferenceState& prefs,
                                       const state::HoldingsState& holdings,
                                       const std::shared_ptr<state::SharedHandles>& shared,
                                       const ViewNameForm& form, const keymap::KeyPress& key,
                                       core::Instant now) {
  // Acting on the press alone keeps one stroke of Enter from submitting again when the key is
  // released.
  if (key.kind != keymap::KeyEventKind::Down) return components::EventFlow::Continue;
  const auto* named = std::get_if<keymap::ToolkitKey>(&key.key);
  // Other kinds of key go on to the handlers behind this one, so typing is not swallowed.
  if (!named) return components::EventFlow::Continue;
  if (*named == keymap::ToolkitKey::Enter) {
    submit_view_name(prefs, holdings, shared, form, now);
    // Enter is consumed even when the name was refused and the form stays open.
    return components::EventFlow::Stop;
  }
  if (*named == keymap::ToolkitKey::Escape) {
    cancel_view_name(form);
    return components::EventFlow::Stop;
  }
  return components::EventFlow::Continue;
}

void update_saved_view_filters(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                               const std::shared_ptr<state::SharedHandles>& shared, const std::string& id,
                               core::Instant now) {
  store_view_spec(holdings, shared, id, current_view_spec_text(prefs, holdings), now);
}

// Puts a spec text into an existing view, makes that view the active one and writes it. An unknown
// id only clears the notice.
void store_view_spec(const state::HoldingsState& holdings,
                     const std::shared_ptr<state::SharedHandles>& shared, const std::string& id,
                     const std::string& text, core::Instant now) {
  std::optional<state::SavedViewRow> stored;
  reactive::batch([&] {
    holdings.saved_view_notice.set(std::nullopt);
    holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) {
      for (state::SavedViewRow& r : rows) {
        if (r.id != id) continue;
        // A state that cannot be written must not wipe the view.
        if (!text.empty()) r.spec = text;
        r.updated_at = now;
        stored = r;
        return;
      }
    });
    // Leaves the batch, not the function, so the active view and the flag keep their values when
    // no row matched.
    if (!stored) return;
    // The caller's text describes what the page shows, so this view becomes the active one even if
    // another was before.
    holdings.active_saved_view.set(id);
    holdings.filters_active.set(false);
  });
  if (stored) store(shared, *stored);
}

// One pass sets the new star and clears the old one, so only a view with this id keeps it and an
// unknown id leaves no holdings view starred. Views of other scopes are not touched. The writer
// receives just the id, not the changed rows.
void set_default_saved_view(const state::HoldingsState& holdings,
                            const std::shared_ptr<state::SharedHandles>& shared, const std::string& id) {
  reactive::batch([&] {
    holdings.saved_view_notice.set(std::nullopt);
    holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) {
      for (state::SavedViewRow& r : rows)
        if (r.scope == kHoldingsViewScope) r.starred = r.id == id;
    });
  });
  if (const auto* jobs = jobs_of(shared)) call(jobs->saved_views.star_saved_view, id);
}

void delete_saved_view(const state::HoldingsState& holdings,
                       const std::shared_ptr<state::SharedHandles>& shared, const std::string& id) {
  reactive::batch([&] {
    holdings.saved_view_notice.set(std::nullopt);
    // Clearing the active id together with the removal means that effects do not see an id whose
    // row has gone.
    if (holdings.active_saved_view.get_untracked() == id) holdings.active_saved_view.set(std::nullopt);
    holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) {
      std::erase_if(rows, [&](const state::SavedViewRow& r) { return r.id == id; });
    });
  });
  if (const auto* jobs = jobs_of(shared)) call(jobs->saved_views.delete_saved_view, id);
}

// The entries run after this function has returned, so they capture copies, not references.
// "Rename" takes the whole row and fills the form with the name as it was when the menu was built;
// the others take only the id and look the row up in the list when chosen.
std::vector<state::ContextMenuItem> saved_view_menu_entries(
    const state::PreferenceState& prefs, const state::HoldingsState& holdings,
    const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
    const state::SavedViewRow& view) {
  return {
      state::menu_entry("Rename", [form, view] { rename_saved_view(form, view); }),
      state::menu_entry("Update with current filters",
                        [prefs, holdings, shared, id = view.id] {
                          // The time is taken when the entry is chosen, not when the menu opens.
                          update_saved_view_filters(prefs, holdings, shared, id, core::now_utc());
                        }),
      state::menu_entry("Set as default",
                        [holdings, shared, id = view.id] { set_default_saved_view(holdings, shared, id); }),
      state::menu_entry("Delete",
                        [holdings, shared, id = view.id] { delete_saved_view(holdings, shared, id); })};
}

void saved_view_menu(const state::PreferenceState& prefs, const state::OverlayState& overlays,
                     const state::HoldingsState& holdings,
                     const std::shared_ptr<state::SharedHandles>& shared, const ViewNameForm& form,
                     const state::SavedViewRow& view, state::WindowPoint at) {
  overlays.context_menu_items.set(saved_view_menu_entries(prefs, holdings, shared, form, view));
  overlays.context_menu_position.set(at);
}

theme::StyleRecord saved_views_section_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 2;
  s.column_gap = 2;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord saved_view_pill_style(bool active) {
  theme::StyleRecord s;
  s.flex_shrink = 0;
  return components::chip_style(s, active);
}

// Only an enabled button gets the pointer cursor and the hover colours; a disabled one shows the
// same text colour in its dimmed form.
theme::StyleRecord save_view_button_style(bool enabled) {
  using core::theme::ThemeToken;
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.set_padding(10, 4);
  s.radius = 6;
  s.flex_shrink = 0;
  if (enabled) {
    s.cursor = theme::Cursor::Pointer;
    s.color = theme::color(ThemeToken::TextSecondary);
    s.hover.edit().background = theme::color(ThemeToken::BgHover);
    s.hover.edit().color = theme::color(ThemeToken::TextPrimary);
  } else {
    s.color = theme::disabled_color(theme::color(ThemeToken::TextSecondary));
  }
  return s;
}

theme::StyleRecord save_view_label_style() {
  theme::StyleRecord s;
  s.font_size = theme::caption_size();
  return s;
}

// Neither grows with its text nor shrinks, so typing does not shift what stands beside it.
theme::StyleRecord view_name_field_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(160);
  s.flex_shrink = 0;
  return s;
}

// The slot may shrink while its neighbours keep their size, so a long notice gives way first. The
// minimum of 0 matters: a flex item otherwise does not shrink below its content.
theme::StyleRecord saved_view_notice_slot_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.min_width = theme::Length::px(0);
  s.flex_shrink = 1;
  return s;
}

// Needs the same minimum and shrink as its slot, since the ellipsis shows only once the text is
// narrower than its content.
theme::StyleRecord saved_view_notice_style() {
  theme::StyleRecord s = theme::scaled_text(theme::caption_size(), core::theme::ThemeToken::TextNegative);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = theme::Length::px(0);
  s.flex_shrink = 1;
  return s;
}

}  // namespace vek::app::holdings
