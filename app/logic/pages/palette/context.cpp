/*
 * Copies what the window shows into a PaletteContext, so the palette's contextual entries have a
 * fixed subject to act on. The order inside capture_context matters: the focused chart pane is
 * read first, because on the chart the subject comes from that pane, and the subject's tags and
 * the crosshair date follow from those two. Signals are read untracked, so a later change in the
 * window does not rerun the capture. The last function stores the highlighted row before a flow
 * goes one step deeper.
 */
#include "app/logic/pages/palette/context.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/security/names.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
using state::AppState;

constexpr int64_t kSecondsPerDay = 86400;

// The selected row is tried before the focused one. A key whose row has left the list counts as no
// row, so a stale selection falls through to the focus. Account and security must both match.
std::optional<PaletteSubject::Security> holdings_subject(const AppState& s) {
  const auto rows = s.portfolio.holding_rows.get_untracked();
  const auto find = [&](const std::optional<state::HoldingRowKey>& key) -> const state::HoldingRow* {
    if (!key) return nullptr;
    for (const state::HoldingRow& r : rows)
      if (r.account_id == key->accounts && r.security_id == key->security_id) return &r;
    return nullptr;
  };
  const state::HoldingRow* row = find(s.holdings.selected_row.get_untracked());
  if (!row) row = find(s.holdings.focused_row.get_untracked());
  if (!row) return std::nullopt;
  return copy_row_security(*row);
}

// A stored security's id for the symbol, ASCII case ignored.
std::optional<std::string> stored_security_id(const AppState& s, std::string_view symbol) {
  // The stored id is compared as it stands with the upper-cased symbol, while tickers are
  // upper-cased too: "abc" finds the id "ABC" or the ticker "Abc". The first match in list order
  // is taken.
  const std::string upper = core::unicode::ascii_upper(symbol);
  for (const core::Security& sec : s.portfolio.securities.get_untracked())
    if (sec.id.str() == upper || (sec.ticker && core::unicode::ascii_upper(*sec.ticker) == upper))
      return sec.id.str();
  return std::nullopt;
}

// Expects capture_pane to have filled ctx already, since the chart's subject is taken from its
// pane fields. A view without an arm, or one whose selected tag or note is gone from its list,
// gives no subject.
std::optional<PaletteSubject> view_subject(const AppState& s, state::View view, const PaletteContext& ctx) {
  using state::View;
  switch (view) {
    case View::Holdings:
      if (auto sec = holdings_subject(s)) return PaletteSubject{std::move(*sec)};
      return std::nullopt;
    case View::Chart:
      if (ctx.pane_index && !ctx.pane_symbols.empty() &&
          ctx.pane_symbols.front().kind == core::PaneSubject::Kind::Ticker) {
        // The ticker serves as both symbol and id; the name stays empty here.
        const std::string& ticker = ctx.pane_symbols.front().text;
        return PaletteSubject{PaletteSubject::Security{ticker, "", ticker}};
      }
      return std::nullopt;
    case View::Security: {
      const auto open = s.subject.open_security.get_untracked();
      if (!open) return std::nullopt;
      const std::string name =
          s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& all) {
            return security::name_as_now(open->symbol, open->name, all);
          });
      return PaletteSubject{
          PaletteSubject::Security{open->symbol, name, stored_security_id(s, open->symbol)}};
    }
    case View::Tag: {
      const auto id = s.subject.selected_tag.get_untracked();
      if (!id) return std::nullopt;
      for (const core::Tag& t : s.subject.tags.get_untracked())
        if (t.id == *id) return PaletteSubject{PaletteSubject::Tag{t.id, t.name}};
      return std::nullopt;
    }
    case View::Notes: {
      const auto id = s.notes.selected_note.get_untracked();
      if (!id) return std::nullopt;
      for (const core::UserEvent& n : s.subject.notes.get_untracked())
        if (n.id == *id) return PaletteSubject{PaletteSubject::Note{n.id, n.title}};
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Fills the pane fields together or not at all: the early returns come before the first write. A
// set pane_index therefore means workspace_id is set too, which crosshair relies on.
void capture_pane(const AppState& s, PaletteContext& ctx) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return;
  s.chart.workspaces.with_untracked([&](const auto& workspaces) {
    const auto ws = workspaces.find(*id);
    if (ws == workspaces.end()) return;
    size_t index = 0;
    s.chart.pane_selections.with_untracked([&](const auto& selections) {
      if (auto it = selections.find(*id); it != selections.end()) index = it->second.primary;
    });
    // Without a stored selection the index is 0. An index past the end, such as 2 with two panes,
    // captures nothing, and so does a workspace without panes.
    if (index >= ws->second.panes.size()) return;
    const core::Pane& pane = ws->second.panes[index];
    ctx.workspace_id = *id;
    ctx.pane_index = index;
    ctx.pane_symbols = pane.symbols;
    ctx.pane_indicators = pane.indicators;
    ctx.pane_drawings = pane.drawings;
    ctx.pane_events = pane.events;
  });
}

std::optional<core::Date> instant_date(double seconds) {
  // NaN and infinity stop here and huge values at the limit below, because casting them to int64_t
  // would be undefined.
  if (!std::isfinite(seconds)) return std::nullopt;
  const double whole = std::trunc(seconds);
  // The representable calendar: years -32767 to 32767.
  constexpr double kLimit = 32767.0 * 366 * kSecondsPerDay;
  if (whole > kLimit || whole < -kLimit) return std::nullopt;
  const auto secs = static_cast<int64_t>(whole);
  // Rounds down, so times before 1970 land on the right day: -1 second gives -((1 + 86399) /
  // 86400) = -1, December 31, 1969, where plain division would give day 0.
  const int64_t days = secs >= 0 ? secs / kSecondsPerDay : -((-secs + kSecondsPerDay - 1) / kSecondsPerDay);
  const core::Date date{std::chrono::sys_days(std::chrono::days(days))};
  if (!date.ok()) return std::nullopt;
  return date;
}

// Tries the pane's own date, then the shared crosshair instant, then today's local date. Both
// optionals in ctx must be set, as they are dereferenced unchecked.
std::optional<core::Date> crosshair(const AppState& s, const PaletteContext& ctx, const data::Clock& clock) {
  const state::PaneKey key{*ctx.workspace_id, *ctx.pane_index};
  std::optional<core::Date> date;
  s.chart.pane_dates.with_untracked([&](const auto& dates) {
    if (auto it = dates.find(key); it != dates.end()) date = pane_calendar_date(it->second);
  });
  if (date) return date;
  if (auto instant = s.chart.crosshair_instant.get_untracked())
    if (auto d = instant_date(*instant)) return d;
  return data::local_calendar_date(clock.wall());
}
}  // namespace

PaletteSubject::Security copy_row_security(const state::HoldingRow& row) {
  return PaletteSubject::Security{row.ticker, row.name.value_or(std::string()), row.security_id};
}

std::optional<core::Date> pane_calendar_date(const state::PaneDateTime& at) {
  if (!at.date.ok()) return std::nullopt;
  // 23:00 with an offset of +2 hours is 82800 + 7200 = 90000, a shift of 1 day; 01:00 with -5
  // hours is 3600 - 18000 = -14400, a shift of -1.
  const int64_t local = static_cast<int64_t>(at.seconds_of_day) + at.offset_seconds;
  const int64_t shift =
      local >= 0 ? local / kSecondsPerDay : -((-local + kSecondsPerDay - 1) / kSecondsPerDay);
  const core::Date moved{std::chrono::sys_days(at.date) + std::chrono::days(shift)};
  if (!moved.ok()) return std::nullopt;
  return moved;
}

PaletteContext capture_context(const state::AppState& s, const std::shared_ptr<const data::Clock>& clock) {
  return reactive::untrack([&] {
    PaletteContext ctx;
    ctx.view = s.nav.current_view.get_untracked();
    capture_pane(s, ctx);
    // A set selected_security wins over the subject the current view would give, whichever view
    // that is.
    if (auto general = s.subject.selected_security.get_untracked())
      ctx.subject =
          PaletteSubject{PaletteSubject::Security{general->symbol, general->name, general->security_id}};
    else
      ctx.subject = view_subject(s, ctx.view, ctx);
    // A commit still running counts as well as a staged import.
    ctx.import_review_available =
        s.flows.staged_import.get_untracked().has_value() || s.flows.commit_running.get_untracked();
    if (ctx.subject)
      if (const auto* sec = std::get_if<PaletteSubject::Security>(&ctx.subject->v);
          sec && !sec->symbol.empty()) {
        // Without a stored id the tags are looked up under the upper-cased symbol. A tag, a note
        // or an empty symbol leaves subject_tags empty.
        const core::SecurityId id(sec->security_id.value_or(core::unicode::ascii_upper(sec->symbol)));
        for (window::ResolvedTag& t : window::tags_of_symbol(id, s.subject.symbol_tags.get_untracked(),
                                                             s.subject.tag_colors.get_untracked()))
          ctx.subject_tags.emplace_back(std::move(t.id), std::move(t.name));
      }
    if (ctx.pane_index) ctx.crosshair_date = crosshair(s, ctx, clock ? *clock : *data::SystemClock::shared());
    ctx.selected_note = s.notes.selected_note.get_untracked();
    return ctx;
  });
}

void remember_selection(const SavedHighlights& saved, const state::Signal<size_t>& highlight,
                        const state::Signal<std::string>& query) {
  // Must come before the reset below, or the saved row would be 0.
  saved->push_back(highlight.get_untracked());
  highlight.set(0);
  query.set(std::string());
}

}  // namespace vek::app::palette
