/*
 * Works out what the Events tab shows and does, without drawing it: the switches of the selected
 * pane, the link choices for a note, and the state of the note form. The form is a bundle of
 * reactive signals from make_pane_note_form; "Add note", the edit of an existing note and the
 * chart's note requests write to it in one batch, and the hooks from pane_note_hooks close it
 * again. Workspace and pane index are checked on each use, since the pane may be gone, and the
 * portfolio or the defaults stand in. The style functions at the end build plain values and share
 * no state.
 */
#include "app/logic/pages/chart/inspector/events_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/shell/event_switches.h"
#include "core/datetime.h"

namespace vek::app::inspector {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Sets both gaps, so the same spacing applies whether the box lays its children out in a row or a
// column.
void gaps(StyleRecord& s, double g) {
  s.row_gap = g;
  s.column_gap = g;
}
}  // namespace

// The index is compared only once a workspace exists, and the record is returned by value, so a
// caller can flip its copy without touching the workspace.
core::EventVisibility pane_visibility(const std::optional<core::ChartWorkspace>& workspace, size_t pane) {
  if (!workspace || pane >= workspace->panes.size()) return core::EventVisibility{};
  return workspace->panes[pane].events;
}

std::string_view events_subtitle(const core::EventVisibility& shown) {
  return shown.enabled ? "All markers on this pane" : "Markers hidden on this pane";
}

void click_show_events(size_t pane, const core::EventVisibility& shown, const SetVisibility& apply) {
  chart_shell::toggle_show_events(pane, shown, apply);
}

void click_event_layer(size_t pane, const core::EventVisibility& shown, size_t row,
                       const SetVisibility& apply) {
  chart_shell::toggle_event_layer(pane, shown, row, apply);
}

// The portfolio case leaves the switch for the return below it, which also covers a kind value
// outside the four. The other kinds use the subject's text as the id, unchanged.
core::NoteLinkTarget subject_link(const core::PaneSubject& subject) {
  using K = core::PaneSubject::Kind;
  switch (subject.kind) {
    case K::Ticker: return core::NoteLinkTarget::security(core::SecurityId(subject.text));
    case K::Account: return core::NoteLinkTarget::account(core::AccountId(subject.text));
    case K::Tag: return core::NoteLinkTarget::tag(core::TagId(subject.text));
    case K::Portfolio: break;
  }
  return core::NoteLinkTarget::portfolio();
}

std::vector<core::NoteLinkTarget> pane_link_targets(const std::vector<core::Pane>& panes) {
  std::vector<core::NoteLinkTarget> out;
  for (const core::Pane& pane : panes)
    for (const core::PaneSubject& subject : pane.symbols) {
      // Portfolio subjects are skipped here because one portfolio target is appended after the
      // loops; otherwise it could stand in the middle. Panes [A, portfolio] and [A, tag x] give A,
      // x, portfolio.
      if (subject.kind == core::PaneSubject::Kind::Portfolio) continue;
      core::NoteLinkTarget target = subject_link(subject);
      if (std::find(out.begin(), out.end(), target) == out.end()) out.push_back(std::move(target));
    }
  out.push_back(core::NoteLinkTarget::portfolio());
  return out;
}

std::vector<core::NoteLinkTarget> editor_link_options(const std::optional<core::ChartWorkspace>& workspace,
                                                      const std::vector<core::NoteLinkTarget>& suggestions) {
  std::vector<core::NoteLinkTarget> options =
      workspace ? pane_link_targets(workspace->panes)
                : std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::portfolio()};
  // Each new suggestion goes to the very front, which turns their order round: options A,
  // portfolio with suggestions B, A, C become C, B, A, portfolio. A suggestion repeated in the
  // list is found the second time and not added again.
  for (const core::NoteLinkTarget& s : suggestions)
    if (std::find(options.begin(), options.end(), s) == options.end()) options.insert(options.begin(), s);
  return options;
}

PaneNoteForm make_pane_note_form(core::Date today) {
  using reactive::create_signal;
  PaneNoteForm f;
  f.editing_id = create_signal(std::optional<std::string>());
  f.editing_note = create_signal(std::optional<core::UserEvent>());
  f.date = create_signal(today);
  f.end_date = create_signal(std::optional<core::Date>());
  f.links = create_signal(std::vector<core::NoteLinkTarget>());
  f.link_suggestions = create_signal(std::vector<core::NoteLinkTarget>());
  f.list_note_id = create_signal(std::optional<std::string>());
  f.generation = create_signal(uint64_t{0});
  f.open = create_signal(false);
  return f;
}

void open_pane_note_form(const PaneNoteForm& form, core::Date date, std::optional<core::Date> end_date,
                         core::NoteLinkTarget link, std::vector<core::NoteLinkTarget> suggestions) {
  // One update: the editor slot rebuilds once, from the whole form.
  reactive::batch([&] {
    // With no id and no note the form stands for a new note; pane_note_hooks reads both to decide
    // on a delete control and on what the save hook gets as opened.
    form.editing_id.set(std::nullopt);
    form.editing_note.set(std::nullopt);
    form.date.set(date);
    form.end_date.set(end_date);
    form.links.set({std::move(link)});
    form.link_suggestions.set(std::move(suggestions));
    form.list_note_id.set(std::nullopt);
    // The counter differs after each opening, so opening the form twice with equal values still
    // shows up as a change.
    form.generation.update([](uint64_t& g) { ++g; });
    form.open.set(true);
  });
}

// Date, end_date and links are not written here and may still hold the values of an earlier
// opening; the note's own data travel in editing_note.
void edit_pane_note(const PaneNoteForm& form, const core::UserEvent& note) {
  reactive::batch([&] {
    form.editing_id.set(note.id.str());
    form.editing_note.set(note);
    form.link_suggestions.set({});
    form.list_note_id.set(std::nullopt);
    form.generation.update([](uint64_t& g) { ++g; });
    form.open.set(true);
  });
}

core::Date add_note_date(std::optional<double> pointer_seconds, core::Date today) {
  // NaN and the infinities are turned away first, because the comparisons with the limit below
  // would all be false for NaN.
  if (!pointer_seconds || !std::isfinite(*pointer_seconds)) return today;
  const double t = std::trunc(*pointer_seconds);
  // Outside what an instant holds there is no calendar day to take.
  constexpr double kLimit = 9.0e12;
  // This has to come before the cast: converting a double that does not fit int64_t is undefined
  // behaviour.
  if (t < -kLimit || t > kLimit) return today;
  // Floor, not truncation, keeps times before 1970 on their own day: -1 second is day -1,
  // 1969-12-31, where truncation would give day 0. 86400 seconds is day 1, 1970-01-02.
  const auto days = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds(std::chrono::seconds(static_cast<int64_t>(t))));
  const core::Date d{days};
  return core::in_time_range(d) ? d : today;
}

core::NoteLinkTarget add_note_link(const std::optional<core::ChartWorkspace>& workspace, size_t pane) {
  // The order of the tests matters: the pane is indexed only after the workspace and the index are
  // known to be good, and front() needs a symbol to be there.
  if (!workspace || pane >= workspace->panes.size() || workspace->panes[pane].symbols.empty())
    return core::NoteLinkTarget::portfolio();
  return subject_link(workspace->panes[pane].symbols.front());
}

void add_pane_note(const PaneNoteForm& form, std::optional<double> pointer_seconds,
                   const std::optional<core::ChartWorkspace>& workspace, size_t pane, core::Date today) {
  // A note added this way has no end date and no suggestions.
  open_pane_note_form(form, add_note_date(pointer_seconds, today), std::nullopt,
                      add_note_link(workspace, pane), {});
}

void install_note_request_effect(reactive::Signal<std::optional<state::ChartNoteDraft>> request,
                                 const PaneNoteForm& form) {
  reactive::create_effect([request, form] {
    if (!request.is_alive()) return;
    // A copy is taken, so the draft outlives the reset of the request further down.
    std::optional<state::ChartNoteDraft> r = request.get();
    if (!r) return;
    // Only the request is tracked. Signals read while the form is being filled do not become
    // reasons to run this effect again.
    reactive::untrack([&] {
      open_pane_note_form(form, r->date, r->end_date, r->link, r->more_links);
      // Emptying the request may run the effect once more; that run finds no draft and stops, so
      // one request opens the form once.
      request.set(std::nullopt);
    });
  });
}

PaneNoteHooks pane_note_hooks(const PaneNoteForm& form, NoteSaveHook save_hook, NoteDeleteHook delete_hook) {
  // The hooks belong to one opening of the form: the opened note and the presence of remove are
  // fixed here with untracked reads, so a form opened on another note needs new hooks.
  PaneNoteHooks h;
  // As the form opened it: the save does not write over what another program stored since.
  h.save = [form, save_hook = std::move(save_hook),
            opened = form.editing_note.get_untracked()](core::UserEvent note) {
    // The hook runs before the form closes, and open is tested after it, so a hook that ends the
    // form's scope does not lead to a write to a dead signal.
    if (save_hook) save_hook(note, opened);
    if (form.open.is_alive()) form.open.set(false);
  };
  h.cancel = [form] {
    if (form.open.is_alive()) form.open.set(false);
  };
  // Both a null pointer and a pointer to an empty function count as no delete hook; calling an
  // empty std::function would throw.
  if (form.editing_id.get_untracked() && delete_hook && *delete_hook)
    h.remove = std::make_shared<const std::function<void(const std::string&)>>(
        [form, delete_hook](const std::string& id) {
          (*delete_hook)(id);
          if (form.open.is_alive()) form.open.set(false);
        });
  return h;
}

theme::StyleRecord events_column_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  gaps(s, 4);
  s.padding.left = 8;
  s.padding.top = 8;
  s.padding.right = 8;
  s.padding.bottom = 16;
  return s;
}

theme::StyleRecord events_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  gaps(s, 6);
  s.padding.left = 4;
  s.padding.right = 4;
  s.padding.bottom = 8;
  s.border_bottom = theme::BorderSide{1, theme::color(T::BorderSubtle)};
  return s;
}

// Works on a copy of the given style. The zero minimum width is what allows the shrinking: in flex
// layout an item otherwise stops at the width of its content, and the ellipsis would not appear.
theme::StyleRecord shrinking_text(theme::StyleRecord s) {
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord showing_on_label_style() {
  return shrinking_text(theme::caption_emphasis_primary_style());
}

// Has the same padding and gap as layer_row_style, so the contents line up; the raised background
// is permanent here.
theme::StyleRecord master_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  gaps(s, 8);
  s.margin.top = 4;
  s.set_padding(4, 6);
  s.radius = 4;
  s.background = theme::color(T::BgElevated);
  return s;
}

theme::StyleRecord layer_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  gaps(s, 8);
  s.set_padding(4, 6);
  s.radius = 4;
  // Only the hover part gets a background, so a resting row shows whatever lies behind it.
  s.hover.edit().background = theme::color(T::BgHover);
  return s;
}

// A radius of 4 on an 8 by 8 box makes a circle, and a shrink factor of 0 keeps it round in a
// narrow row.
theme::StyleRecord layer_dot_style(core::theme::ThemeToken token) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  s.radius = 4;
  s.flex_shrink = 0;
  s.background = theme::color(token);
  return s;
}

// Grows into the free width of the row and, with the zero minimum, also gives it up, which the
// shrinking texts inside it depend on.
theme::StyleRecord switch_text_column_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  gaps(s, 1);
  return s;
}

theme::StyleRecord layer_list_style(bool enabled) {
  StyleRecord s;
  s.width = Length::percent(100);
  gaps(s, 2);
  s.padding.top = 4;
  // While the master switch is on the colour stays unset, so this style changes no text colour.
  if (!enabled) s.color = theme::color(T::TextTertiary);
  return s;
}

}  // namespace vek::app::inspector
