#pragma once
// What the note body editor decides beside the key handling: the width its text wraps at,
// where the caret is for the live preview, and the look of its full and compact boxes.

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/logic/pages/notes/editor_document.h"
#include "app/logic/pages/notes/markdown_styling.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

inline constexpr std::string_view kBodyPlaceholder = "Write anything\u2026 markdown supported";

// Readable lines are at most 860 px less the editor's 56 px of margins wide.
inline constexpr double kReadableWidth = 860;
inline constexpr double kReadableMargins = 56;

// The wrap width for an editor area `measured` px wide: min(measured, 860) − 56 while the
// readable-width switch is on (or absent); none while it is off, before the area is
// measured, and when nothing would be left.
std::optional<double> editor_wrap_width(std::optional<bool> readable, double measured);

// Keeps `wrap_width` at `editor_wrap_width` of the switch and the measured width, writing it
// only when the value changes.
reactive::Effect readable_wrap_width(std::optional<reactive::Signal<bool>> readable,
                                     reactive::Signal<double> measured,
                                     reactive::Signal<std::optional<double>> wrap_width);

// The width lines wrap at: the given width when it is positive, else the viewport's.
double effective_wrap_width(std::optional<double> wrap_width, double viewport);

struct CaretPlace {
  size_t line = 0;
  size_t column = 0;  // bytes from the line's start
  friend bool operator==(const CaretPlace&, const CaretPlace&) = default;
};
CaretPlace caret_place(const EditorDocument& doc);

// Tells the styling where the caret is; when that changed, one styling step and one
// revision step so the lines are laid out again. True when it changed.
bool track_caret(MarkdownStyling& styling, EditorDocument& doc);

struct EditorBoxLook {
  double min_height = 0;
  std::optional<double> max_height;
  double pad_top = 6;
  double pad_side = 0;
  core::theme::Color text;
  std::optional<core::theme::Color> background;
  std::optional<core::theme::Color> border;  // 1 px
  double radius = 0;
  core::theme::Color caret;
  core::theme::Color selection;
  core::theme::Color placeholder;
  bool scroll_past_end = true;
};
// The full layout fills its place and scrolls past the last line; the compact one is a
// bordered box 140 to 320 px high whose border turns BorderFocus while it has the focus.
EditorBoxLook editor_look(bool compact, bool focused);

}  // namespace vek::app::notes
