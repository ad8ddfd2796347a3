#pragma once
// The security page's documents and provenance: the filings list with its family chips and
// EDGAR count, the notes module's "+ Note" and "Generate brief", and the source badges of
// the research modules. Each data-dependent piece is rebuilt from a fresh value whenever a
// signal it read changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/research/filings.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/modules/module_stack_view.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security::filings {

// The list for one state; "Show {} more" adds 25 to `shown`.
ui::toolkit::View* filings_list(const app::security::filings::FilingsListState& state,
                                reactive::Signal<uint32_t> shown,
                                std::shared_ptr<app::platform::Opener> opener);
ui::toolkit::View* module_body(const state::AppState& s,
                               reactive::Signal<std::optional<core::FilingFamily>> family,
                               reactive::Signal<uint32_t> shown,
                               std::shared_ptr<app::platform::Opener> opener);
ui::toolkit::View* family_chips(reactive::Signal<std::optional<core::FilingFamily>> family);
ui::toolkit::View* badge_slot(const state::AppState& s);

}  // namespace vek::app::ui::security::filings

namespace vek::app::ui::security::research_notes {

// "+ Note" and "Generate brief".
ui::toolkit::View* header_actions(const state::AppState& s, std::shared_ptr<const data::Clock> clock);

}  // namespace vek::app::ui::security::research_notes

namespace vek::app::ui::security::badges {

// The value in the caption look with the source tooltip; nothing for no value.
ui::toolkit::View* source_badge(const std::optional<std::string>& text);
// The value in the caption look, without tooltip; nothing for no value.
ui::toolkit::View* caption_badge(const std::optional<std::string>& text);

// The badge of a module ("financials", "growth_margins", "valuation", "estimates",
// "ownership", "peers"); none for a module without one.
ui::modules::ViewBuilder module_badge(std::string_view id, const state::AppState& s,
                                      std::shared_ptr<const data::Clock> clock);

}  // namespace vek::app::ui::security::badges
