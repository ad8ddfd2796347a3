/*
 * Computes the wrap width, caret position and box look that the note body editor uses. An effect
 * turns the readable-width switch and the measured area into an optional width, and a missing
 * width falls back to the viewport's when lines are wrapped. Caret moves are passed to the
 * markdown styling, which decides whether the document needs a new revision.
 */
#include "app/logic/pages/notes/body_editor.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"

namespace vek::app::notes {

std::optional<double> editor_wrap_width(std::optional<bool> readable, double measured) {
  // Written as a negation so that NaN is refused along with zero and negative widths. An absent
  // switch counts as on.
  if (!(measured > 0) || (readable && !*readable)) return std::nullopt;
  // 1200 gives 860 - 56 = 804, 600 gives 544, and 50 would give -6, so it yields none.
  const double w = std::min(measured, kReadableWidth) - kReadableMargins;
  if (w > 0) return w;
  return std::nullopt;
}

reactive::Effect readable_wrap_width(std::optional<reactive::Signal<bool>> readable,
                                     reactive::Signal<double> measured,
                                     reactive::Signal<std::optional<double>> wrap_width) {
  return reactive::create_effect([readable, measured, wrap_width] {
    std::optional<bool> on;
    if (readable) on = readable->get();
    const std::optional<double> next = editor_wrap_width(on, measured.get());
    // Read untracked so the effect does not depend on the signal it writes, which would make it
    // trigger itself.
    if (wrap_width.get_untracked() != next) wrap_width.set(next);
  });
}

double effective_wrap_width(std::optional<double> wrap_width, double viewport) {
  if (wrap_width && *wrap_width > 0) return static_cast<float>(*wrap_width);
  return viewport;
}

CaretPlace caret_place(const EditorDocument& doc) {
  const size_t offset = doc.selection().caret;
  const size_t line = doc.line_of(offset);
  const size_t start = doc.line_start(line);
  // The offsets are unsigned, so a caret before the line's start gives column 0 instead of
  // wrapping to a huge number.
  return {line, offset > start ? offset - start : 0};
}

bool track_caret(MarkdownStyling& styling, EditorDocument& doc) {
  const CaretPlace at = caret_place(doc);
  // An unchanged place returns before the revision step, which avoids a needless new layout.
  if (!move_caret(styling, at.line, at.column)) return false;
  doc.bump_revision();
  return true;
}

EditorBoxLook editor_look(bool compact, bool focused) {
  using theme::ThemeToken;
  EditorBoxLook look;
  look.text = theme::direct_color(ThemeToken::TextPrimary);
  look.caret = theme::color(ThemeToken::TextAccent);
  look.selection = theme::color(ThemeToken::BgSelected);
  look.placeholder = theme::color(ThemeToken::TextTertiary);
  // The full box ends here with the struct's defaults, so focus changes nothing in it.
  if (!compact) return look;
  look.min_height = 140;
  look.max_height = 320;
  look.pad_side = 6;
  look.background = theme::direct_color(ThemeToken::BgPrimary);
  look.border = theme::color(focused ? ThemeToken::BorderFocus : ThemeToken::BorderSubtle);
  look.radius = 6;
  look.scroll_past_end = false;
  return look;
}

}  // namespace vek::app::notes
