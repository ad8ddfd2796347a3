/*
 * Handles selection, keys and small display values for the open palette. Selection is an ordinal
 * into the current results; the select functions work out a target and pass it to move_to, which
 * updates the highlight, the pinned key and the scroll request together. on_key maps key presses
 * to these moves, to going back or closing, and to activate_row, which runs the chosen entry,
 * opens a symbol or answers the open step. Results may still be null, so the select functions
 * check the selectable count before anything reads them.
 */
#include "app/logic/views/palette/view.h"

#include <algorithm>

#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
namespace palette_view_detail {

// Needs non-null results and an index below the selectable count; the callers ensure both. The
// batch makes the three cells change as one, so no dependent sees a new highlight with an old
// pinned key.
void move_to(const PaletteSession& session, size_t index) {
  const SharedResults results = session.results.get_untracked();
  reactive::batch([&] {
    session.highlight.set(index);
    session.pinned.set(entry_key_at(*results, index));
    session.scroll_request.set(index);
  });
}

// Null results count as 0, so the callers' test for zero also guards against a null pointer.
size_t selectable(const PaletteSession& session) {
  return session.results.with_untracked([](const SharedResults& r) { return r ? r->selectable : 0; });
}

const PaletteRow* row_with_ordinal(const PaletteResults& results, size_t ordinal) {
  for (const PaletteRow& r : results.rows)
    if (ordinal_of(r) == ordinal) return &r;
  return nullptr;
}

}  // namespace palette_view_detail
}  // namespace

// The key is the entry id for an item and the symbol for a symbol row. A choice has no key, so
// meeting it ends the search with nothing, the same answer as for an unknown ordinal.
std::optional<std::string> entry_key_at(const PaletteResults& results, size_t ordinal) {
  for (const PaletteRow& r : results.rows) {
    if (const auto* item = std::get_if<row::Item>(&r); item && item->ordinal == ordinal)
      return item->scored.entry.id;
    if (const auto* symbol = std::get_if<row::Symbol>(&r); symbol && symbol->ordinal == ordinal)
      return symbol->symbol.symbol;
    if (const auto* choice = std::get_if<row::Choice>(&r); choice && choice->ordinal == ordinal)
      return std::nullopt;
  }
  return std::nullopt;
}

void select_wrapping(const PaletteSession& session, int64_t distance) {
  const auto n = static_cast<int64_t>(palette_view_detail::selectable(session));
  if (n == 0) return;
  const auto c = static_cast<int64_t>(session.highlight.get_untracked());
  // In C++ the remainder keeps the sign of the dividend, so n is added and the remainder taken
  // again. With 5 rows, one step up from 0 gives -1, then 4, the last row.
  palette_view_detail::move_to(session, static_cast<size_t>(((c + distance) % n + n) % n));
}

void select_clamped(const PaletteSession& session, int64_t distance) {
  const auto n = static_cast<int64_t>(palette_view_detail::selectable(session));
  if (n == 0) return;
  const int64_t next = static_cast<int64_t>(session.highlight.get_untracked()) + distance;
  // With 20 rows, 15 plus 8 stops at 19 and 3 minus 8 stops at 0. The sum is signed so that it can
  // fall below zero before it is clamped.
  palette_view_detail::move_to(session, static_cast<size_t>(next < 0 ? 0 : std::min(next, n - 1)));
}

void select_index(const PaletteSession& session, size_t target) {
  const size_t n = palette_view_detail::selectable(session);
  if (n == 0) return;
  palette_view_detail::move_to(session, std::min(target, n - 1));
}

void select_on_hover(const PaletteSession& session, size_t ordinal) {
  // An ordinal beyond the list is ignored, not clamped, so a late hover over a vanished row does
  // not move the highlight.
  if (ordinal >= palette_view_detail::selectable(session)) return;
  const SharedResults results = session.results.get_untracked();
  reactive::batch([&] {
    session.highlight.set(ordinal);
    session.pinned.set(entry_key_at(*results, ordinal));
    // Unlike move_to, hovering clears the scroll request: the row is already under the pointer and
    // the list should not shift.
    session.scroll_request.set(std::nullopt);
  });
}

void open_symbol(const PaletteRuntime& rt, const SymbolRow& symbol) {
  dispatch(DispatchContext{rt.app, rt.session.palette, rt.config_folder, rt.clock, rt.clipboard},
           command::OpenSecurity{symbol.symbol, symbol.name, symbol.security_id});
  close_palette(rt);
}

void activate_row(const PaletteRuntime& rt, size_t ordinal) {
  // This shared pointer keeps the row alive to the end of the function, even if running the entry
  // replaces the session's results.
  const SharedResults results = rt.session.results.get_untracked();
  const PaletteRow* row = palette_view_detail::row_with_ordinal(*results, ordinal);
  if (!row) return;
  if (const auto* item = std::get_if<row::Item>(row)) {
    run_entry(rt, item->scored.entry);
  } else if (const auto* symbol = std::get_if<row::Symbol>(row)) {
    open_symbol(rt, symbol->symbol);
  } else if (const auto* choice = std::get_if<row::Choice>(row)) {
    const StepValue value = choice->value;
    answer_step(rt, value, rt.app.nav.palette_query.get_untracked());
  }
}

// Returns true when the key was used here. Only presses of named toolkit keys qualify, so typed
// characters and key releases are reported as unused.
bool on_key(const PaletteRuntime& rt, const keymap::KeyPress& press) {
  using keymap::ToolkitKey;
  if (press.kind != keymap::KeyEventKind::Down) return false;
  const auto* named = std::get_if<ToolkitKey>(&press.key);
  if (!named) return false;
  const PaletteSession& s = rt.session;
  const bool flow = s.steps.with_untracked([](const auto& steps) { return !steps.empty(); });
  switch (*named) {
    case ToolkitKey::Enter: {
      // Copies the step out of the signal, so the validator is called outside the read.
      const auto text_step =
          s.steps.with_untracked([](const auto& steps) -> std::optional<StepKind::EnterText> {
            if (steps.empty()) return std::nullopt;
            if (const auto* t = std::get_if<StepKind::EnterText>(&steps.back().kind.v)) return *t;
            return std::nullopt;
          });
      if (text_step) {
        const std::string query = rt.app.nav.palette_query.get_untracked();
        const std::string text(core::unicode::trim(query));
        // A validator that returns something has an objection; an empty result lets the text
        // through. Blank or rejected text leaves the step open, yet Enter still counts as used.
        // The step gets the trimmed text as its value and the raw query beside it.
        if (!text.empty() && (!text_step->validator || !text_step->validator(text)))
          answer_step(rt, StepValue{StepValue::Text{text}}, query);
        return true;
      }
      activate_row(rt, s.highlight.get_untracked());
      return true;
    }
    case ToolkitKey::ArrowDown: select_wrapping(s, 1); return true;
    case ToolkitKey::ArrowUp: select_wrapping(s, -1); return true;
    // Paging stops at the ends, while the arrow keys wrap around.
    case ToolkitKey::PageDown: select_clamped(s, 8); return true;
    case ToolkitKey::PageUp: select_clamped(s, -8); return true;
    case ToolkitKey::Home: select_index(s, 0); return true;
    case ToolkitKey::End: {
      const size_t n = palette_view_detail::selectable(s);
      // n is unsigned, so n - 1 on an empty list would wrap to a huge index.
      if (n > 0) select_index(s, n - 1);
      return true;
    }
    case ToolkitKey::Backspace:
      // Goes back a step only once the query is empty; until then the key is reported as unused
      // and stays available for editing text.
      if (!flow || !rt.app.nav.palette_query.get_untracked().empty()) return false;
      go_back(rt);
      return true;
    case ToolkitKey::Escape:
      // Escape leaves one step at a time and closes the palette only when no step is open.
      if (flow) {
        go_back(rt);
      } else {
        close_palette(rt);
      }
      return true;
    default: return false;
  }
}

FooterHints footer_hints(bool step_open) {
  FooterHints out;
  out.keys.push_back({"\u2191\u2193", "navigate"});
  out.keys.push_back({"\u21b5", step_open ? "select" : "use"});
  if (step_open) out.keys.push_back({"\u232b", "back"});
  out.keys.push_back({"esc", step_open ? "back" : "dismiss"});
  // The prefixes match those scoped_query understands. They are left out during a step, where the
  // query filters choices and is not parsed for a scope.
  if (!step_open) out.prefixes = {{">", "commands"}, {"@", "tickers"}, {"#", "tags"}, {"/", "notes"}};
  return out;
}

// A height of 1000 gives 180; at 200 the share would be 36, so the minimum of 48 applies.
double panel_top_margin(double window_height) { return std::max(0.18 * window_height, 48.0); }

std::optional<PanelTransform> panel_transform(double progress) {
  // Once settled there is no transform at all. Before that, progress 0 gives -8 and 0.97, and 0.5
  // gives -4 and 0.985.
  if (progress >= kPanelSettled) return std::nullopt;
  return PanelTransform{(1.0 - progress) * -8.0, (97.0 + 3.0 * progress) / 100.0};
}

std::string trigger_shortcut(std::span<const core::keymap::KeyBinding> bindings) {
  using core::keymap::KeymapAction;
  if (auto bound =
          keymap::shortcut_for_action(KeymapAction::plain(KeymapAction::Kind::TogglePalette), bindings))
    return *bound;
  // With no binding for the action, the text falls back to meta and k, built as a chord so that
  // the keymap formatter writes it.
  core::keymap::KeyChord k;
  k.key = core::keymap::Key::character(U'k');
  k.meta = true;
  return keymap::format_key_sequence(std::span<const core::keymap::KeyChord>(&k, 1));
}

std::string header_text(const row::Header& header) {
  // A context title can hold a name or note title, whose case is kept; the other headers are fixed
  // group labels.
  if (header.group == PaletteGroup::Context) return header.title;
  return core::unicode::to_upper(header.title);
}

}  // namespace vek::app::palette
