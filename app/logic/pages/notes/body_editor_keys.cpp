/*
 * Turns a key press and a snapshot of the editor into a decision value, and changes no editor
 * state itself. decide_body_key tries the escape action, then markdown_command when the text is
 * editable and has at most one region, and otherwise returns the default path with whatever
 * typed_text finds. A nullopt from markdown_command means the key is not a markdown command here,
 * so it keeps its normal binding. The quick capture functions at the end are separate checks on
 * the key or body and the held modifiers.
 */
#include "app/logic/pages/notes/body_editor_keys.h"

#include <algorithm>

#include "app/logic/pages/notes/markdown_list.h"
#include "core/unicode.h"

namespace vek::app::notes {
namespace {

using core::keymap::NamedKey;

bool is_named(const EditorKeyPress& p, NamedKey k) {
  const auto* n = std::get_if<NamedKey>(&p.key.v);
  return n && *n == k;
}

// A character key is one byte; letters compare without case.
bool is_letter(const EditorKeyPress& p, char lower) {
  const auto* c = std::get_if<char32_t>(&p.key.v);
  // Must come before the narrowing cast: U+0162 cut to one byte would be 0x62 and pass for 'b'.
  if (!c || *c >= 0x80) return false;
  char ch = static_cast<char>(*c);
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ch == lower;
}

bool mods_are(const state::HeldModifiers& m, bool command, bool shift) {
  return m.command == command && m.shift == shift && !m.control && !m.option;
}

std::optional<std::string> typed_text(const EditorKeyPress& p) {
  // Shift and Option do not stop typing. Space is a named key too, so it has to be handled before
  // the test that turns named keys away.
  if (p.modifiers.control || p.modifiers.command) return std::nullopt;
  if (is_named(p, NamedKey::Space)) return std::string(" ");
  if (std::holds_alternative<NamedKey>(p.key.v)) return std::nullopt;
  if (!p.text.empty()) return p.text;
  return core::keymap::key_name(p.key);
}

std::pair<size_t, size_t> line_bounds(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  // Searching from offset - 1 keeps a caret just before a line feed on the line it ends: in
  // "ab\ncd" offset 2 gives (0, 2) and offset 3 gives (3, 5). Offset 0 is split off because 0 - 1
  // would wrap round and search the whole text.
  const size_t lf = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const size_t start = lf == std::string_view::npos ? 0 : lf + 1;
  const size_t next = text.find('\n', offset);
  return {start, next == std::string_view::npos ? text.size() : next};
}

std::optional<ApplyMarkdownEdit> markdown_command(const EditorKeyPress& p, const EditorSnapshot& e) {
  const std::string_view text = e.text;
  // Both ends are clamped to the text and s0 <= s1 holds, so the substr calls below cannot start
  // past the end and throw.
  const size_t s0 = std::min(e.selection.first, text.size());
  const size_t s1 = std::min(std::max(e.selection.first, e.selection.second), text.size());
  const state::HeldModifiers& m = p.modifiers;
  const auto command = [](std::optional<MarkdownEdit> edit) -> std::optional<ApplyMarkdownEdit> {
    if (!edit) return std::nullopt;
    return ApplyMarkdownEdit{std::move(*edit), MarkdownEditKind::Command};
  };
  if (is_named(p, NamedKey::Enter)) {
    const auto [start, end] = line_bounds(text, s0);
    // A list is continued from a bare caret only; plain Enter over a selection ends in nullopt and
    // takes the default path.
    if (mods_are(m, false, false) && s0 == s1) {
      auto edit = continue_list(text.substr(start, end - start), start, s0);
      if (!edit) return std::nullopt;
      return ApplyMarkdownEdit{std::move(*edit), MarkdownEditKind::ListContinuation};
    }
    if (mods_are(m, true, false)) return command(toggle_task(text.substr(start, end - start), start, s0));
    return std::nullopt;
  }
  if (is_named(p, NamedKey::Tab)) {
    const bool indent = mods_are(m, false, false);
    const bool outdent = mods_are(m, false, true);
    if (!indent && !outdent) return std::nullopt;
    const std::vector<size_t> starts = line_starts(text, s0, s1);
    const bool any_list =
        std::any_of(starts.begin(), starts.end(), [&](size_t l) { return is_list_line(text, l); });
    if (!any_list) return std::nullopt;
    // Outdent is claimed only if some touched line starts with a space to remove. The size check
    // covers an empty last line, whose start equals text.size().
    if (outdent && std::none_of(starts.begin(), starts.end(),
                                [&](size_t l) { return l < text.size() && text[l] == ' '; }))
      return std::nullopt;
    return command(
        shift_lines(text, starts, s0, s1, indent ? ShiftDirection::Indent : ShiftDirection::Outdent));
  }
  if (mods_are(m, true, false)) {
    if (is_letter(p, 'b')) return command(toggle_wrap(text, s0, s1, "**"));
    if (is_letter(p, 'i')) return command(toggle_wrap(text, s0, s1, "*"));
  }
  // Control-K is always the palette's, so the link takes the shifted chord.
  if (mods_are(m, true, true) && is_letter(p, 'k')) return command(insert_link_markup(text, s0, s1));
  if (mods_are(m, true, true) && is_letter(p, 'x')) return command(toggle_wrap(text, s0, s1, "~~"));
  return std::nullopt;
}

}  // namespace

std::pair<size_t, size_t> selection_range(const std::vector<std::pair<size_t, size_t>>& regions) {
  if (regions.empty()) return {0, 0};
  // A selection dragged backwards, anchor 9 and caret 4, comes out as (4, 9).
  const auto [a, b] = regions.front();
  return {std::min(a, b), std::max(a, b)};
}

BodyKeyDecision decide_body_key(const EditorKeyPress& press, const EditorSnapshot& editor) {
  // Modifiers are not looked at, and the test precedes the read-only one, so the action also runs
  // in a read-only editor.
  if (is_named(press, NamedKey::Escape) && editor.has_escape_action) return RunEscapeAction{};
  if (!editor.read_only && editor.region_count <= 1)
    if (auto edit = markdown_command(press, editor)) return std::move(*edit);
  return DefaultKeyPath{typed_text(press)};
}

bool save_on_blank_enter(const state::HeldModifiers& m, std::string_view body) {
  if (m.control || m.option || m.shift || m.command) return false;
  return core::unicode::trim(body).empty();
}

bool capture_save_chord(const core::keymap::Key& key, const state::HeldModifiers& m) {
  if (!m.command || m.option || m.control || m.shift) return false;
  if (const auto* named = std::get_if<NamedKey>(&key.v)) return *named == NamedKey::Enter;
  const auto* c = std::get_if<char32_t>(&key.v);
  return c && *c == U's';
}

CaptureFieldKey capture_field_key(const core::keymap::Key& key, const state::HeldModifiers& modifiers) {
  const auto* named = std::get_if<NamedKey>(&key.v);
  // Enter in the title goes on to the body whatever else is held, so a title typed with
  // Ctrl still down is not saved before its body is written.
  if (named && *named == NamedKey::Enter)
    return modifiers.option ? CaptureFieldKey::OpenInEditor : CaptureFieldKey::FocusBody;
  // Enter has already returned above, so of the two save chords just the letter one can match
  // here.
  if (capture_save_chord(key, modifiers)) return CaptureFieldKey::Save;
  if (!named) return CaptureFieldKey::PassOn;
  if (*named == NamedKey::Escape) return CaptureFieldKey::Close;
  return CaptureFieldKey::PassOn;
}

}  // namespace vek::app::notes
