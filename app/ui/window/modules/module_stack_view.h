#pragma once
// The module stack on real widgets: a full-width column whose grid of module cards is built
// again only when the visible key changes (modules shown, their order, the width class).
// Each card frames one module: chevron, title, accessory, spacer and controls over the body.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/modules/module_stack.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::modules {

using app::modules::ModuleStackContext;
using ViewBuilder = std::shared_ptr<const std::function<QWidget*()>>;

// One module the page offers.
struct ModuleSpec {
  std::string id;
  std::string title;
  ViewBuilder body;              // built each time the card expands (or is built expanded)
  ViewBuilder header_accessory;  // built once per card, right after the title; none: nothing
  ViewBuilder header_controls;   // shown at the right edge while expanded; none: nothing
  uint8_t span = 12;             // twelfths of the stack in the free layout
  bool stretch_body = false;     // the card and its body take free height while expanded
  double body_height = 0;        // the body's likely height: its placeholder's until it is built
  // Answers true, read so the body follows it, while the data the body reads is on its way:
  // a placeholder as high as the body was holds its place, and the body is built once the
  // data has come, not once with the data before and again with it. None: it never waits.
  std::function<bool()> waits;
  // The card's least width while open, known before its body is built: its band stands side
  // by side or stacks from the first frame, so what the body fits to its width is built once.
  double least_width = 0;
};

ViewBuilder view_builder(std::function<QWidget*()> build);

// `key` names the surface in the cards' trace events. Until its first measure the stack lays
// itself out for `known_width` (0: not known, the free layout; `kAtItsWidth`: no grid until
// then, for a page that would otherwise build every card and body twice, in the free layout
// and again at once for the width it is given). `bodies_at_once`: how many
// cards, in order, build their bodies with the stack's first frame; the rest come together at
// the next turn of the event loop (the default: every body at once).
// `kBodiesInView`: the first frame holds the cards with placeholders for their bodies, and each
// body is built when its card comes into view, one body a turn. With a count and a `subject`
// (read as an effect reads, none: it never changes) or bodies that wait, the first grid, and
// then every body when the subject names another thing (another security opened) and the bodies
// that waited when their data comes, are built the same way: that many open cards, in order, at
// once, those within a screen of the view together a short rest after the window has painted,
// and each other one when it comes within a screen or once the window idles, each keeping its
// place's height until then.
inline constexpr double kAtItsWidth = -1;
inline constexpr size_t kEveryBody = static_cast<size_t>(-1);
inline constexpr size_t kBodiesInView = kEveryBody - 1;
toolkit::View* module_stack(std::string key, ModuleStackContext ctx, std::vector<ModuleSpec> specs,
                            double known_width = 0, size_t bodies_at_once = kEveryBody,
                            std::function<std::string()> subject = {});

// The card of one module; the grid builds one per shown module on every rebuild. With a
// `due` flag, its body waits until the flag is set; with `in_view`, until it comes into view.
// With a `released` flag, a body keeps its placeholder while the flag is unset (the stack
// holds bodies back after its subject changed or their data came, to build them together).
toolkit::View* module_card(const std::string& key, const ModuleStackContext& ctx, const ModuleSpec& spec,
                           std::optional<reactive::Memo<bool>> due = std::nullopt, bool in_view = false,
                           std::optional<reactive::Memo<bool>> released = std::nullopt);

// Brings the widget into the visible part of the scroll area around it, once laid out.
void scroll_into_view(QWidget* widget);

}  // namespace vek::app::ui::modules
