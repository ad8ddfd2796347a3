#pragma once
// The onboarding tour: nine steps, each switching the window to the page it explains,
// dimming all but one control (the step's anchor), ringing it and placing a card beside
// it. Views offer themselves as anchors under a step's number; a poll every 60 ms
// measures the anchor in window coordinates, and after eight polls without one the card
// shows centred over a dimmed window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/pages/onboarding/overlay.h"

namespace vek::app::onboarding {

inline constexpr std::chrono::milliseconds kPollPeriod{60};

// A registered anchor: its rectangle in window coordinates (none once the view is gone),
// and a way to scroll it into view.
struct TourAnchor {
  std::function<std::optional<Rect>()> measure;
  std::function<void()> scroll_into_view;
};
// This thread's registry; registering a key again replaces the earlier anchor.
void register_tour_anchor(uint8_t key, TourAnchor anchor);
const TourAnchor* tour_anchor(uint8_t key);
// Empties this thread's registry (tests).
void clear_tour_anchors();

struct Spotlight {
  reactive::Signal<std::optional<Rect>> anchor_rect;
  reactive::Signal<uint64_t> token;
  reactive::Signal<bool> ready;
};
Spotlight make_spotlight();

struct PollRecord {
  Spotlight spotlight;
  uint64_t token = 0;
  uint32_t attempts = 0;
  uint8_t key = 0;
  bool scrolled = false;
};
void schedule_anchor_poll(PollRecord record, std::shared_ptr<animation::Scheduler> scheduler);
void poll_anchor(PollRecord record, std::shared_ptr<animation::Scheduler> scheduler);
// The effect on open and page: a new token; a tour step polls from not ready, any other
// page is ready at once.
void install_spotlight_effect(const OnboardingContext& c, const Spotlight& spot,
                              std::shared_ptr<animation::Scheduler> scheduler);

// The window's page for the step and its side effects (the Research pick, the tour flags).
void enter_step(const OnboardingContext& c, OnboardingPage step);
// The first holding with a 1-6 character ticker of ASCII letters and "." that is neither
// USD nor CASH; "AAPL" (Apple Inc.) when none qualifies.
state::RecentSecurity research_pick(const std::vector<state::HoldingRow>& holdings);

double step_padding(OnboardingPage step);

// The four dim panels and the ring, as rectangles in the window (none: hidden).
struct SpotlightGeometry {
  std::optional<Rect> top, bottom, left, right, ring;
};
SpotlightGeometry spotlight_geometry(std::optional<Rect> anchor, double padding, Size window);
// Right of the anchor, else left, else under, else above; clamped 12 px inside; centred
// without an anchor.
Point place_card(std::optional<Rect> anchor, Size overlay, Size card);

struct StepTexts {
  std::string eyebrow;
  std::string title;
  std::string body;
  std::optional<std::string> hint;
};
// `price_history`: the Performance page has a value history to draw; without one its step
// describes the page's empty state and how the history comes in.
StepTexts step_texts(OnboardingPage step, const core::keymap::Keymap* keymap, bool price_history);
inline constexpr std::string_view kEmptyPortfolioHint =
    "This page fills in once you connect an account, import a statement, or load the demo portfolio.";
// Research, Performance and Holdings say so when there are no holdings.
bool shows_empty_hint(OnboardingPage step, bool holdings_empty);

}  // namespace vek::app::onboarding
