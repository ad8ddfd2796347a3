#pragma once
// The onboarding overlay: a card over the main window that welcomes a new user, runs the
// two setup steps, a nine-step tour and a final page. This module holds its page order and
// navigation, what a page change persists, the suspension while another surface of the
// window is up, the card frame's geometry and the shared texts and styles of its pages.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/state/app_state.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::onboarding {

using state::OnboardingPage;

inline constexpr std::string_view kLogTarget = "vek::onboarding";

// The tour's steps in the order the footer walks them.
inline constexpr std::array<OnboardingPage, 9> kTourOrder = {
    OnboardingPage::Navigation,     OnboardingPage::Overview, OnboardingPage::Privacy,
    OnboardingPage::CommandPalette, OnboardingPage::Holdings, OnboardingPage::Performance,
    OnboardingPage::Research,       OnboardingPage::Charts,   OnboardingPage::Tags};

bool is_tour_step(OnboardingPage page);
// The step's place in kTourOrder; 0 for a page that is no step.
size_t tour_position(OnboardingPage step);
// "welcome", "connect", "personalize", "tour" or "done".
std::string_view persisted_name(OnboardingPage page);
// The page a stored step resumes on: "tour" is the first step; other names give none.
std::optional<OnboardingPage> page_from_step(std::string_view step);

struct FooterTargets {
  std::optional<OnboardingPage> back;  // none on Welcome
  OnboardingPage primary;
};
FooterTargets footer_targets(OnboardingPage page);

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
// A listener's new size counts when it moved more than 0.5 px.
bool size_changed(Size stored, Size next);

using StepChange = std::shared_ptr<const std::function<void(const std::string&, bool)>>;

// What every page and button of the overlay receives; copies share the signals.
struct OnboardingContext {
  reactive::Signal<bool> open;
  reactive::Signal<OnboardingPage> page;
  reactive::Signal<bool> suspended;
  reactive::Signal<state::View> current_view;
  reactive::Signal<core::theme::Theme> current_theme;
  reactive::Signal<core::config::LayeredConfig> app_config;
  reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
  reactive::Signal<bool> palette_open;
  reactive::Signal<std::string> palette_query;
  reactive::Signal<state::HoldingRows> holdings;
  reactive::Signal<state::PortfolioSnapshot> snapshot;  // whether the Performance page has history
  reactive::Signal<std::optional<state::RecentSecurity>> selected_security;
  reactive::Signal<std::vector<std::string>> security_companion_list;
  reactive::Signal<bool> tour_chart_flag;
  reactive::Signal<bool> tour_tags_flag;
  components::Action connect_brokerage;
  reactive::Signal<bool> brokerage_linking;
  reactive::Signal<std::optional<std::string>> connect_progress;
  reactive::Signal<std::optional<std::string>> connect_error;
  components::Action import_statement;
  components::Action load_demo;
  reactive::Signal<bool> demo_loaded;
  reactive::Signal<bool> demo_loading;
  reactive::Signal<uint8_t> network_state;  // the window's: 2 offline
  reactive::Signal<Size> overlay_size;
  reactive::Signal<std::optional<state::AccountFormRequest>> account_form;
  reactive::Signal<std::optional<std::string>> connect_notice;
  reactive::Signal<uint32_t> accounts_added;  // since the window opened
  StepChange on_step_change;
  bool brokerage_configured = false;
  // Where a keymap choice is written (empty folder: the run's configuration folder).
  window::ConfigWriteTarget config_target;
};

// The context over the window's state with the overlay's own signals, made in the current
// scope. The actions read the state's slots when they run (fakes until their flows land).
OnboardingContext context_of(const state::AppState& s);

// Switches the window's page as the target asks, sets the page, then reports the step.
void go_to_page(const OnboardingContext& c, OnboardingPage page);
// Overview, page Done, closed, and completion reported.
void finish(const OnboardingContext& c);

// A key on the open card: Next goes where the primary button goes, Back where Back goes, End
// ends the tour, on every step (a focused control of a setup step takes Return and Space
// before the card sees them). True when it acted.
enum class CardKey : uint8_t { Next, Back, End };
bool card_key(const OnboardingContext& c, CardKey key);
// Welcome, then open; replaying never depends on completion.
void replay(reactive::Signal<OnboardingPage> page, reactive::Signal<bool> open);

// The window's surfaces that take over from the overlay: modal ones hide it on any page,
// light ones (the palettes, the activity log) only during a tour step. The import review
// counts as modal: a statement picked from the setup step (or anywhere) opens it after the
// card, and the review is what the person opened last; the card comes back once they leave it.
struct OpenSurfaces {
  bool modal = false;
  bool light = false;
};
OpenSurfaces open_surfaces(const state::AppState& s);
// What the suspension effect does next turn: suspend, resume, or nothing.
enum class Suspension : uint8_t { None, Suspend, Resume };
Suspension suspension_step(OpenSurfaces surfaces, bool open, bool suspended, OnboardingPage page);
// Watches the surfaces and acts on the next turn of the scheduler.
void install_suspend_effect(const OnboardingContext& c, std::function<OpenSurfaces()> surfaces,
                            std::shared_ptr<animation::Scheduler> scheduler);

// min(preferred, max(overlay width - 24, 240)).
double card_width(double preferred, double overlay_width);
// A card without an anchor: centred, at least 12 px from the top-left corner.
Point centred_card(Size overlay, Size card);

// Shortcut texts: the binding's display text, or none when the action is unbound.
std::optional<std::string> shortcut_text(const core::keymap::Keymap* keymap,
                                         core::keymap::KeymapAction::Kind action);
std::string tour_palette_title(const core::keymap::Keymap* keymap);
std::string tour_sidebar_text(const core::keymap::Keymap* keymap);
std::string tour_finish_text(const core::keymap::Keymap* keymap, std::string_view guides_address);
// The "help.guides_url" setting, as the sidebar's Guides button reads it; empty while unset.
std::string guides_address(const core::config::LayeredConfig& layers);

inline constexpr std::string_view kWelcomeBody =
    "A private, local-first view of your whole portfolio. Your data stays on this machine; nothing is "
    "uploaded. "
    "Two quick setup steps, then a short tour of the surfaces you will use most. Skip any of it and come "
    "back "
    "later from Settings.";
inline constexpr std::array<std::string_view, 6> kWelcomeTiles = {"Overview", "Holdings", "Performance",
                                                                  "Charts",   "Tags",     "Research"};

// The shared pieces' looks.
app::theme::StyleRecord eyebrow_style();
app::theme::StyleRecord title_style();
app::theme::StyleRecord body_style();
app::theme::StyleRecord hint_style();
app::theme::StyleRecord skip_link_style();
app::theme::StyleRecord footer_row_style();
// The input shield and the backdrop panel of a page without an anchor.
app::theme::StyleRecord shield_style(bool open);

}  // namespace vek::app::onboarding
