/*
 * Builds the styles of the layers over the pages, works out where a placed layer lies, and handles
 * an edit request whose note is gone. Placement treats the two axes alike and then adds the
 * translation. For notes, one function looks the requested note up and another, run later with the
 * request it was started for, clears that request and warns.
 */
#include "app/logic/window/frame/overlay_layers.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/toast/card_styles.h"
#include "app/logic/kit/toast/toast.h"

namespace vek::app::window {

namespace {
using theme::Edges;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

void cover_window(StyleRecord& s) {
  s.position = theme::Position::Absolute;
  s.inset = Edges{0, 0, 0, 0};
}

// One axis: the start inset, the end inset, the size rule, the room and the natural size.
std::pair<double, double> place_axis(std::optional<double> start, std::optional<double> end,
                                     const std::optional<Length>& size, double room, double natural) {
  // The order sets the precedence: a px or percent size wins over the two insets, and the natural
  // size comes last. With room 1000, insets 100 and 200 and no size, the extent is 700; insets
  // that add up to more than the room give 0.
  std::optional<double> extent;
  if (size && size->unit == Length::Unit::Px) extent = size->value;
  if (size && size->unit == Length::Unit::Percent) extent = room * size->value / 100.0;
  if (!extent && start && end) extent = std::max(0.0, room - *start - *end);
  const double length = extent.value_or(natural);
  // The start inset wins when both are set. With the end alone, the position is counted back from
  // the far edge: room 1000, end 200 and length 300 give 500. It goes negative when the layer is
  // longer than the space left.
  if (start) return {*start, length};
  if (end) return {room - *end - length, length};
  return {0.0, length};
}
}  // namespace

LayerRect layer_rect(const theme::StyleRecord& style, double window_width, double window_height,
                     double natural_width, double natural_height) {
  const auto [x, w] =
      place_axis(style.inset.left, style.inset.right, style.width, window_width, natural_width);
  const auto [y, h] =
      place_axis(style.inset.top, style.inset.bottom, style.height, window_height, natural_height);
  // The translation moves the rectangle after placement and leaves its size alone.
  return {x + style.translate_x.value_or(0), y + style.translate_y.value_or(0), w, h};
}

theme::StyleRecord overlay_layer_style(OverlayLayer layer, bool shown) {
  StyleRecord s;
  switch (layer) {
    case OverlayLayer::Palette:
      // A closed palette keeps an untouched record, so it is neither positioned nor hidden by this
      // style.
      if (shown) cover_window(s);
      break;
    case OverlayLayer::Picker:
      if (shown) {
        cover_window(s);
      } else {
        s.display = theme::Display::None;
      }
      break;
    case OverlayLayer::DrawerCatcher:
      cover_window(s);
      s.z_index = kSecurityDrawerCatcherZ;
      if (!shown) s.display = theme::Display::None;
      break;
  }
  return s;
}

theme::StyleRecord command_bar_wrapper_style() {
  StyleRecord s;
  s.flex_shrink = 0;
  s.width = theme::Length::percent(100);
  s.background = theme::color(T::BgSidebar);
  return s;
}

std::optional<core::UserEvent> requested_note(const state::NoteEditorRequest& request,
                                              const std::vector<core::UserEvent>& notes) {
  if (!request.note_id) return std::nullopt;
  auto it = std::find_if(notes.begin(), notes.end(),
                         [&](const core::UserEvent& note) { return note.id == *request.note_id; });
  if (it == notes.end()) return std::nullopt;
  // The note is copied out, so the result does not depend on the list staying alive.
  return *it;
}

void close_missing_note(state::Signal<std::optional<state::NoteEditorRequest>> request,
                        const state::NoteEditorRequest& asked) {
  // The signal may have died before this step runs, so that is tested before it is read. A request
  // already cleared also differs from `asked`, which keeps a second call from warning again.
  if (!request.is_alive() || request.get_untracked() != asked) return;
  request.set(std::nullopt);
  toast::warn("Note not found", "It may have been deleted already.");
}

}  // namespace vek::app::window
