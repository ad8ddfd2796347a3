#pragma once
// The module card's behaviour without its widgets: the collapsed flag it follows, the
// chevron's toggle, the secondary press that opens the module menu, the focus request that
// highlights the card for 2.2 s, its trace event and its styles.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/modules/module_stack.h"
#include "reactive/reactive.h"

namespace vek::app::modules {

inline constexpr std::chrono::milliseconds kHighlightFor{2200};
inline constexpr std::string_view kCardTraceTarget = "vek::views::security::modules";

// Keeps `collapsed` at the module's flag in the layout, written only when it changes (edits
// from the menu or a reset reach the card this way).
reactive::Effect follow_collapsed(std::string id, Layout layout, reactive::Signal<bool> collapsed);

// The chevron: flips the first entry of the id, then hands the whole layout to the change
// callback (also when no entry has the id).
void toggle_module_collapsed(const ModuleStackContext& ctx, std::string_view id);

// A press on the card: a secondary press opens the module menu at the card's window origin
// plus the press and stops; anything else goes on.
components::EventFlow card_pointer_down(const ModuleStackContext& ctx, const std::string& id,
                                        const components::CardPointerEvent& event,
                                        state::WindowPoint card_origin);

// Each time the request names the module: it is consumed, the highlight set, the card
// scrolled into view and, 2.2 s later on the scheduler, the highlight cleared (nothing once
// the card is gone). Another id, or none, is left as it is.
reactive::Effect focus_module_card(FocusRequest request, std::string id, reactive::Signal<bool> highlight,
                                   std::function<void()> scroll_into_view,
                                   std::shared_ptr<animation::Scheduler> scheduler);

// "module card built", with the surface key and the module id, counted.
void log_card_built(std::string_view surface, std::string_view id);
// The cards built since the process started, on every surface: what a check of a page's
// builds compares before and after.
uint64_t module_cards_built();
// A card's body built (its placeholder aside), counted: the bodies built since the process
// started, on every surface.
void log_body_built();
uint64_t module_bodies_built();

// The card's outer box: the card look, grown while a stretching module is expanded, a 2 px
// BorderFocus frame in place of its border while highlighted.
theme::StyleRecord card_frame_style(bool collapsed, bool highlighted, bool stretch);
// The header row: centred, gaps 10, full width, at least 44 high, padding 14/8, wrapping; a
// 1 px BorderSubtle line below only while expanded.
theme::StyleRecord card_header_style(bool collapsed);
// The title: body size times the scale, title weight, TextPrimary (direct), never shrunk.
theme::StyleRecord card_title_style();
// Between the title and the controls: grows, at least 8 wide.
theme::StyleRecord card_header_spacer_style();
// The body region: full width, minimum width 0, grown while a stretching module is expanded.
theme::StyleRecord card_body_slot_style(bool collapsed, bool stretch);

}  // namespace vek::app::modules
