#pragma once
// The onboarding overlay's layers over the main window: the input shield, four dim
// panels, the ring round the tour's anchor and the card layer that hosts the page; and the
// pieces every page is built from.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/pages/onboarding/overlay.h"
#include "app/logic/pages/onboarding/tour.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::onboarding {

namespace logic = app::onboarding;

struct OverlayLayers {
  logic::OnboardingContext context;
  logic::Spotlight spotlight;
  reactive::Signal<logic::Size> card_size;
  toolkit::View* card_layer = nullptr;
};

// Registers `widget` as the tour's anchor under `key`, measured in `window`'s coordinates;
// a destroyed widget gives no anchor.
void register_anchor(uint8_t key, QWidget* widget, QWidget* window);
// Fills the state's anchor slot (views that register through it are measured in `window`)
// and the replay slot. Runs before the pages are built.
void install_slots(QWidget* window, const state::AppState& s, const logic::OnboardingContext& c);

// The seven layers over `window` and the overlay's effects, in the current scope.
OverlayLayers install_overlay_layers(QWidget* window, logic::OnboardingContext c,
                                     std::function<logic::OpenSurfaces()> surfaces,
                                     std::shared_ptr<app::animation::Scheduler> scheduler);

// The page's card; an empty view for no page.
QWidget* page_body(const logic::OnboardingContext& c, logic::OnboardingPage page);

// The style kept no wider than a card `card` wide leaves its texts in the overlay.
std::function<app::theme::StyleRecord()> within(const logic::OnboardingContext& c, double card,
                                                std::function<app::theme::StyleRecord()> style);

// Shared pieces.
toolkit::View* card_frame(reactive::Signal<logic::Size> overlay_size, QWidget* content, double width);
toolkit::View* footer(const logic::OnboardingContext& c, logic::OnboardingPage page,
                      const std::string& primary, QWidget* extra);
QWidget* eyebrow(std::string_view text);
QWidget* title(std::string_view text);

// The pages of the other modules.
QWidget* welcome_page(const logic::OnboardingContext& c);
QWidget* final_page(const logic::OnboardingContext& c);
QWidget* tour_page(const logic::OnboardingContext& c, logic::OnboardingPage step);
QWidget* sources_step(const logic::OnboardingContext& c);
QWidget* personalize_step(const logic::OnboardingContext& c);
// One keymap tile: selected by the configured layers, its click writes its choice.
toolkit::View* keymap_choice_card(reactive::Signal<core::config::LayeredConfig> config,
                                  std::string_view title, std::string_view description, bool vim,
                                  window::ConfigWriteTarget target);

}  // namespace vek::app::ui::onboarding
