/*
 * Drives the onboarding overlay: which page comes next, what is stored as progress, when the
 * overlay steps aside for other surfaces, and how its cards are worded, sized and styled.
 * context_of gathers the app's signals and actions into one context that the other functions work
 * on. Keys go through card_key to footer_targets and on to go_to_page or finish, which change the
 * signals in one batch and then report the step. A separate effect hides the overlay while a
 * dialog or palette is in the way and brings it back afterwards.
 */
#include "app/logic/pages/onboarding/overlay.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/onboarding/tour.h"
#include "core/unicode.h"

namespace vek::app::onboarding {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// Both the holder and the function inside it may be empty; then the step goes unreported.
void report(const OnboardingContext& c, OnboardingPage page) {
  if (c.on_step_change && *c.on_step_change)
    (*c.on_step_change)(std::string(persisted_name(page)), page == OnboardingPage::Done);
}
}  // namespace

// Rests on the numeric order of the enumerators: values 0 to 8 are tour steps. Adding or moving
// one means checking this bound, since go_to_page and suspension_step branch on it.
bool is_tour_step(OnboardingPage page) { return static_cast<uint8_t>(page) <= 8; }

// A page outside the order also gives 0, the same as the first stop, so callers rule out the other
// pages beforehand.
size_t tour_position(OnboardingPage step) {
  for (size_t i = 0; i < kTourOrder.size(); ++i)
    if (kTourOrder[i] == step) return i;
  return 0;
}

std::string_view persisted_name(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::Welcome: return "welcome";
    case OnboardingPage::Connect: return "connect";
    case OnboardingPage::Personalize: return "personalize";
    case OnboardingPage::Done: return "done";
    // Every tour stop is stored under one name, so page_from_step cannot tell them apart and
    // resumes the tour at its first stop.
    default: return "tour";
  }
}

std::optional<OnboardingPage> page_from_step(std::string_view step) {
  if (step == "welcome") return OnboardingPage::Welcome;
  if (step == "connect") return OnboardingPage::Connect;
  if (step == "personalize") return OnboardingPage::Personalize;
  if (step == "tour") return kTourOrder.front();
  // "done" ends up here along with unknown names: neither is a page to resume at.
  return std::nullopt;
}

FooterTargets footer_targets(OnboardingPage page) {
  switch (page) {
    case OnboardingPage::Welcome: return {std::nullopt, OnboardingPage::Connect};
    case OnboardingPage::Connect: return {OnboardingPage::Welcome, OnboardingPage::Personalize};
    case OnboardingPage::Personalize: return {OnboardingPage::Connect, kTourOrder.front()};
    // Done names itself as its primary target; card_key checks for Done first and finishes instead
    // of following it.
    case OnboardingPage::Done: return {std::nullopt, OnboardingPage::Done};
    default: break;
  }
  const size_t at = tour_position(page);
  // The first stop leads back to Personalize and the last leads on to Done. At position 2 the
  // targets are the stops at positions 1 and 3.
  const std::optional<OnboardingPage> back = at == 0 ? OnboardingPage::Personalize : kTourOrder[at - 1];
  const OnboardingPage next = at + 1 < kTourOrder.size() ? kTourOrder[at + 1] : OnboardingPage::Done;
  return {back, next};
}

bool size_changed(Size stored, Size next) {
  // Straight-line distance between the two sizes, so jitter below a pixel is ignored: 0.3 px on
  // both sides gives about 0.42 and does not count, 0.4 px on both gives about 0.57 and does.
  return std::hypot(next.width - stored.width, next.height - stored.height) > 0.5;
}

// Most fields are taken over from the app state, so setting them acts on the whole window. The
// suspended flag and the overlay size are new signals made on each call, so two contexts do not
// share them.
OnboardingContext context_of(const state::AppState& s) {
  OnboardingContext c;
  c.open = s.status.onboarding_open;
  c.page = s.status.onboarding_page;
  c.suspended = reactive::create_signal(false);
  c.current_view = s.nav.current_view;
  c.current_theme = s.prefs.theme;
  c.app_config = s.prefs.config;
  c.keymap = s.keys.keymap;
  c.palette_open = s.nav.palette_open;
  c.palette_query = s.nav.palette_query;
  c.holdings = s.portfolio.holding_rows;
  c.snapshot = s.portfolio.portfolio_snapshot;
  c.selected_security = s.subject.open_security;
  c.security_companion_list = s.subject.security_extra_selection;
  c.tour_chart_flag = s.status.tour_chart_flag;
  c.tour_tags_flag = s.status.tour_tags_flag;
  const auto shared = s.shared;
  if (shared) {
    // A card's action is there when its flow filled the slot; it runs what the slot holds
    // when clicked.
    auto forward = [shared](auto provider, auto member) -> components::Action {
      // Whether the slot is filled is checked once, when the context is built: a slot filled later
      // gets no action in this context. What it holds is looked up again at the click, so a
      // replaced function is picked up and an emptied one does nothing.
      if (!(shared->callbacks.*provider.*member)) return nullptr;
      return std::make_shared<const std::function<void()>>([shared, provider, member] {
        if (const auto& slot = shared->callbacks.*provider.*member; slot && *slot) (*slot)();
      });
    };
    using C = state::CallbackSlots;
    c.connect_brokerage = forward(&C::brokerage, &state::BrokerageSlots::connect_account);
    c.import_statement = forward(&C::statement_file, &state::StatementFileSlots::import_statement);
    c.load_demo = forward(&C::demo, &state::DemoSlots::load_demo);
    // Unlike the card actions, this one is always set when shared state exists, and it looks for
    // the stored callback at each step, so one installed later is still used.
    c.on_step_change = std::make_shared<const std::function<void(const std::string&, bool)>>(
        [shared](const std::string& step, bool done) {
          if (const auto& persist = shared->callbacks.jobs.settings.persist_onboarding_progress;
              persist && *persist)
            (*persist)(step, done);
        });
    c.brokerage_configured = shared->brokerage_linking_configured;
  }
  c.brokerage_linking = s.flows.linking;
  c.connect_progress = s.flows.link_status;
  c.connect_error = s.flows.link_error;
  c.demo_loaded = s.portfolio.demo;
  c.demo_loading = s.portfolio.demo_loading;
  c.network_state = s.status.network_state;
  // A starting size that gives layout sums plausible numbers until another value is set.
  c.overlay_size = reactive::create_signal(Size{1280, 800});
  c.account_form = s.flows.account_form_request;
  c.connect_notice = s.flows.reconnect_notice;
  c.accounts_added = s.flows.accounts_added;
  return c;
}

void go_to_page(const OnboardingContext& c, OnboardingPage page) {
  // Batched so that observers see the view and the page change together. Connect and Personalize
  // leave the view behind the overlay as it is.
  reactive::batch([&] {
    if (is_tour_step(page))
      enter_step(c, page);
    else if (page == OnboardingPage::Welcome || page == OnboardingPage::Done)
      c.current_view.set(state::View::Overview);
    c.page.set(page);
  });
  // Reported after the batch, so the callback runs with the new page already in place.
  report(c, page);
}

// Differs from go_to_page with Done in that it also closes the overlay. It reports completion
// whichever page it is called on, so ending early counts as done as well.
void finish(const OnboardingContext& c) {
  reactive::batch([&] {
    c.current_view.set(state::View::Overview);
    c.page.set(OnboardingPage::Done);
    c.open.set(false);
  });
  report(c, OnboardingPage::Done);
}

// The answer says whether the key was used. A closed overlay, or Back on a page with no way back,
// gives false and changes nothing.
bool card_key(const OnboardingContext& c, CardKey key) {
  if (!c.open.get_untracked()) return false;
  const OnboardingPage page = c.page.get_untracked();
  if (key == CardKey::End) {
    finish(c);
    return true;
  }
  const FooterTargets targets = footer_targets(page);
  if (key == CardKey::Back) {
    if (!targets.back) return false;
    go_to_page(c, *targets.back);
  } else if (page == OnboardingPage::Done) {
    // Following the footer target here would set Done again and leave the overlay open.
    finish(c);
  } else {
    go_to_page(c, targets.primary);
  }
  return true;
}

// Sets the page and opens the overlay in one batch, so it does not appear on the page it was left
// at. Nothing is reported until the person moves on.
void replay(reactive::Signal<OnboardingPage> page, reactive::Signal<bool> open) {
  reactive::batch([&] {
    page.set(OnboardingPage::Welcome);
    open.set(true);
  });
}

// The reads are tracked, so an effect that calls this runs again when a surface opens or closes.
// Each chain stops at the first open surface; the later ones cannot change the result until that
// one closes, which causes a new run. The import review is a view, yet it counts as modal.
OpenSurfaces open_surfaces(const state::AppState& s) {
  OpenSurfaces o;
  o.modal =
      s.flows.account_form_request.get().has_value() || s.flows.tracking_dialog_request.get().has_value() ||
      s.overlays.note_editor_request.get().has_value() ||
      s.overlays.quick_capture_request.get().has_value() || s.keys.hotkey_dialog_open.get() ||
      s.prefs.theme_picker_open.get() || s.nav.tag_picker_target.get().has_value() ||
      s.nav.security_picker_target.get().has_value() || s.nav.delete_tag_confirmation.get().has_value() ||
      s.holdings.save_view_dialog_open.get() || s.nav.current_view.get() == state::View::ImportReview;
  o.light = s.nav.palette_open.get() || s.nav.symbol_palette_open.get() || s.status.activity_log_open.get();
  return o;
}

// Decides from plain values, without touching a signal. While any surface is up the answer is
// never Resume, so closing one of two dialogs does not bring the overlay back early.
Suspension suspension_step(OpenSurfaces surfaces, bool open, bool suspended, OnboardingPage page) {
  if (surfaces.modal || surfaces.light) {
    // A modal surface suspends any page, a light one only a tour step: the palette hides a tour
    // stop but leaves Welcome showing. Once suspended, open is false, so further runs answer None.
    if (open && (surfaces.modal || is_tour_step(page))) return Suspension::Suspend;
    return Suspension::None;
  }
  // The suspended flag separates an overlay that stepped aside from one the person closed, which
  // must stay closed.
  return suspended ? Suspension::Resume : Suspension::None;
}

void install_suspend_effect(const OnboardingContext& c, std::function<OpenSurfaces()> surfaces,
                            std::shared_ptr<animation::Scheduler> scheduler) {
  reactive::create_effect([c, surfaces = std::move(surfaces), scheduler] {
    const Suspension step = suspension_step(surfaces(), c.open.get(), c.suspended.get(), c.page.get());
    if (step == Suspension::None || !scheduler) return;
    // The change waits for the scheduler because this effect reads the same open and suspended
    // signals it would be writing.
    scheduler->schedule_once(std::chrono::milliseconds(0), [c, step] {
      // The overlay's signals may have gone between scheduling and running.
      if (!c.open.is_alive() || !c.suspended.is_alive()) return;
      // The two flags take opposite values, and the batch keeps the effect from running on a
      // half-made change, such as suspended while still open.
      reactive::batch([&] {
        c.suspended.set(step == Suspension::Suspend);
        c.open.set(step == Suspension::Resume);
      });
    });
  });
}

// Leaves 24 px of the overlay free but does not squeeze a card below 240 px. A preferred 480
// becomes 376 in an overlay of 400, and 240 in one of 200, where the card is wider than the
// overlay.
double card_width(double preferred, double overlay_width) {
  return std::min(preferred, std::max(overlay_width - 24.0, 240.0));
}

// A 480 by 300 card in a 1280 by 800 overlay lands at 400, 250. A card too large to centre starts
// 12 px from the top left and runs over the far edges.
Point centred_card(Size overlay, Size card) {
  return {std::max((overlay.width - card.width) / 2.0, 12.0),
          std::max((overlay.height - card.height) / 2.0, 12.0)};
}

// Without a keymap there is no text, and the tour texts below then use wording that names no key.
std::optional<std::string> shortcut_text(const core::keymap::Keymap* keymap,
                                         core::keymap::KeymapAction::Kind action) {
  if (!keymap) return std::nullopt;
  return keymap::shortcut_for_action(core::keymap::KeymapAction::plain(action), keymap->bindings);
}

std::string tour_palette_title(const core::keymap::Keymap* keymap) {
  if (auto key = shortcut_text(keymap, core::keymap::KeymapAction::Kind::TogglePalette))
    return "Press " + *key + " to go anywhere";
  return "Go anywhere, fast";
}

std::string tour_sidebar_text(const core::keymap::Keymap* keymap) {
  std::string base =
      "Overview, Holdings, Allocation, Performance, and Notes up top; your chart workspaces and tags below, "
      "each "
      "one click away. Activity, docs, and Settings sit at the bottom.";
  if (auto key = shortcut_text(keymap, core::keymap::KeymapAction::Kind::ToggleSidebar))
    return base + " Toggle the sidebar anytime with " + *key + ".";
  return base;
}

// Builds one sentence from two independent choices: guides or none, and a palette key or none. The
// base ends without a full stop because each return completes it.
std::string tour_finish_text(const core::keymap::Keymap* keymap, std::string_view guides) {
  std::string base =
      "That's the tour. Notes tie it all together: pin one to a security, a tag, or a date on a chart, and "
      "it surfaces wherever that subject appears. " +
      (guides.empty() ? std::string("Replay")
                      : "Visit " + std::string(guides) + " for deeper guides, and replay") +
      " this tour from the command palette";
  if (auto key = shortcut_text(keymap, core::keymap::KeymapAction::Kind::TogglePalette))
    return base + " (" + *key + " \u2192 \"Replay onboarding\") or Settings.";
  return base + " or Settings.";
}

// A value that cannot be read and one of white space alone both come back empty, which
// tour_finish_text treats as no guides.
std::string guides_address(const core::config::LayeredConfig& layers) {
  const auto read = core::config::get_string(layers, "help.guides_url");
  const std::string* text = read.get();
  return text ? std::string(core::unicode::trim(*text)) : std::string();
}

app::theme::StyleRecord eyebrow_style() { return app::theme::caption_strong_secondary_style(); }

app::theme::StyleRecord title_style() {
  const auto t = app::theme::current();
  auto s = app::theme::scaled_text(t.fonts.size_large, T::TextPrimary);
  s.font_weight = t.fonts.weight_emphasis;
  s.margin.top = 6;
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord body_style() {
  auto s = app::theme::scaled_text(app::theme::current().fonts.size_body, T::TextSecondary);
  s.margin.top = 8;
  // Limits the line length on a wide card; with wrapping on, longer text makes the card taller.
  // hint_style uses the same limit, so the two blocks line up.
  s.max_width = app::theme::Length::px(420);
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord hint_style() {
  auto s = app::theme::scaled_text(app::theme::current().fonts.size_caption, T::TextSecondary);
  s.margin.top = 10;
  s.max_width = app::theme::Length::px(420);
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord skip_link_style() {
  auto s = app::theme::scaled_text(app::theme::current().fonts.size_body, T::TextSecondary);
  s.cursor = app::theme::Cursor::Pointer;
  s.hover.edit().color = app::theme::color(T::TextSecondary);
  return s;
}

app::theme::StyleRecord footer_row_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  s.margin.top = 22;
  return s;
}

// Absolute with zero insets on all four sides, it stretches over its container, and the high
// z-index puts it above siblings with lower ones. When closed it leaves the layout entirely
// instead of staying as an invisible layer over the page.
app::theme::StyleRecord shield_style(bool open) {
  app::theme::StyleRecord s;
  s.position = app::theme::Position::Absolute;
  s.inset = app::theme::Edges{0, 0, 0, 0};
  s.z_index = 2600;
  if (!open) s.display = app::theme::Display::None;
  return s;
}

}  // namespace vek::app::onboarding
