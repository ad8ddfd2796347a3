/*
 * Runs the first-launch screen as a chain of one-shot timers, computes the look of its parts, and
 * times the staggered reveal of the window. start arms the first check, and dismissal_check
 * re-arms itself until should_close agrees. It then hands over to fade_step, which re-arms itself
 * until the fade has run and clears is_first_launch. The instants these steps measure from travel
 * in the timer closures, not in the screen's state. install_entrance_reveal works apart from that
 * chain, from an effect on the start-up progress. The style functions depend on their arguments
 * and the current theme.
 */
#include "app/logic/pages/first_launch/setup_screen.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "log/log.h"

namespace vek::app::first_launch {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::Color;
using T = core::theme::ThemeToken;

// The length is repeated as the modulus in step_glyph, so adding or removing a frame means
// changing both. A frame takes several bytes in UTF-8, hence strings rather than chars.
constexpr std::array<std::string_view, 10> kSpinner = {"\u280B", "\u2819", "\u2839", "\u2838", "\u283C",
                                                       "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};

// A reading at or before `from` counts as zero. Without that, a fade share of -0.5 would give
// fade_step an opacity of 1.5 squared, 2.25.
std::chrono::nanoseconds since(const data::Clock& clock, data::Clock::TimePoint from) {
  const auto d = clock.now() - from;
  return d.count() > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(d)
                       : std::chrono::nanoseconds(0);
}

// A pending step holds its scheduler weakly: the scheduler holds the step.
template <class Step>
void schedule(const Timers& timers, std::chrono::milliseconds delay, Step step) {
  // Without a scheduler the step is dropped, not run at once, so a chain that re-arms itself ends
  // here.
  if (!timers.scheduler) return;
  std::weak_ptr<animation::Scheduler> weak = timers.scheduler;
  // The clock is held by an owning pointer for the whole wait, while a scheduler that has gone by
  // then means the step does not run.
  timers.scheduler->schedule_once(delay, [weak, clock = timers.clock, step] {
    if (auto scheduler = weak.lock()) step(Timers{std::move(scheduler), clock});
  });
}

// The launch instant is passed on unchanged from check to check, so the elapsed time covers the
// whole launch and late timers add no drift.
void schedule_check(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint launched) {
  schedule(timers, kCheckPeriod,
           [screen, launched](const Timers& t) { dismissal_check(screen, t, launched); });
}

void schedule_fade(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint fade_start) {
  schedule(timers, kFadePeriod, [screen, fade_start](const Timers& t) { fade_step(screen, t, fade_start); });
}

// The shadow key looked up directly, else black at the kind's alpha.
Color shadow_colour(const core::theme::Theme& t) {
  // The fallback alphas are 46 of 255 (about 18%) for a light theme and 71 of 255 (about 28%) for
  // any other.
  if (auto c = core::theme::token_color(t, T::ShadowStrong)) return *c;
  return Color{0, 0, 0, static_cast<uint8_t>(t.kind == core::theme::ThemeKind::Light ? 0x2e : 0x47)};
}

// Without a weight the record keeps its own default. The opacity goes into the text colour here,
// so callers pass the unfaded colour.
StyleRecord faded_text(double size, std::optional<uint16_t> weight, Color colour, double opacity) {
  StyleRecord s;
  s.font_size = static_cast<float>(size);
  if (weight) s.font_weight = *weight;
  s.color = app::theme::fade(colour, opacity);
  return s;
}
}  // namespace

// Derives a row's state from the phase alone, plus the reveal for the last row. NotReported gives
// Done, Running, Pending, Pending; Failed gives Done, Failed, Pending, Pending; Complete before
// the reveal gives Done, Done, Done, Running.
StepState step_state(Phase phase, size_t index, bool revealed) {
  switch (index) {
    case 0: return StepState::Done;
    case 1:
      switch (phase) {
        case Phase::NotReported: return StepState::Running;
        case Phase::Failed: return StepState::Failed;
        default: return StepState::Done;
      }
    case 2:
      switch (phase) {
        case Phase::DataLoaded: return StepState::Running;
        case Phase::Complete: return StepState::Done;
        default: return StepState::Pending;
      }
    // Index 3 and anything above it land here, so an index past the list is treated as the last
    // step.
    default:
      if (phase != Phase::Complete) return StepState::Pending;
      return revealed ? StepState::Done : StepState::Running;
  }
}

std::string step_glyph(StepState state, uint64_t tick) {
  switch (state) {
    case StepState::Pending: return "\u00B7";
    // Tick 23 shows frame 3. With one tick per 80 ms check, a full turn takes about 800 ms.
    case StepState::Running: return std::string(kSpinner[tick % 10]);
    case StepState::Done: return "\u2713";
    case StepState::Failed: return "\u2717";
  }
  return {};
}

SetupScreen make_setup_screen(reactive::Signal<bool> is_first_launch,
                              reactive::Signal<state::StartupState> progress,
                              reactive::Signal<bool> entrance_revealed,
                              reactive::Signal<bool> onboarding_deferred,
                              reactive::Signal<bool> onboarding_open) {
  // The values follow the member order of SetupScreen. Several neighbours are the same signal
  // type, so swapping two of them would still compile.
  return SetupScreen{is_first_launch,
                     progress,
                     entrance_revealed,
                     onboarding_deferred,
                     onboarding_open,
                     reactive::create_signal(1.0),
                     reactive::create_signal(uint64_t{0}),
                     reactive::create_signal(false)};
}

void start(const SetupScreen& screen, const Timers& timers) {
  // The later steps use the clock without testing it, so a null one has to stop the chain here.
  if (!screen.is_first_launch.get_untracked() || !timers.clock) return;
  log::info(kLogTarget, "first launch: showing the setup screen");
  schedule_check(screen, timers, timers.clock->now());
}

bool should_close(Phase phase, bool revealed, std::chrono::nanoseconds elapsed) {
  // The cast drops the fraction: 19.9 s counts as 19 and is not yet late, 20.0 s is.
  const bool latest = std::chrono::duration_cast<std::chrono::seconds>(elapsed) >= kLatestClose;
  switch (phase) {
    case Phase::Failed: return true;
    // The earliest close keeps a quick start from flashing the screen. With checks due every 80
    // ms, the 13th at 1040 ms is too soon and the 14th at 1120 ms is the first that can pass. A
    // missing reveal holds the screen until the late limit.
    case Phase::Complete: return elapsed >= kEarliestClose && (revealed || latest);
    default: return latest;
  }
}

void dismissal_check(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint launched) {
  // The signals may have been disposed of with their scope while the timer waited. Returning
  // without re-arming ends the chain.
  if (!screen.is_first_launch.is_alive() || !screen.tick.is_alive()) return;
  if (!screen.is_first_launch.get_untracked()) return;
  screen.tick.update([](uint64_t& t) { ++t; });
  const auto elapsed = since(*timers.clock, launched);
  const Phase phase = screen.progress.get_untracked().phase;
  if (!should_close(phase, screen.entrance_revealed.get_untracked(), elapsed)) {
    schedule_check(screen, timers, launched);
    return;
  }
  log::info(kLogTarget,
            "first launch: setup screen dismissing after " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
                " ms");
  // Batched so that observers see the dismissal and the overlay's hand-over as one change, not a
  // moment with the deferral cleared and the overlay still closed.
  reactive::batch([&] {
    screen.dismissing.set(true);
    if (screen.onboarding_deferred.get_untracked()) {
      screen.onboarding_deferred.set(false);
      screen.onboarding_open.set(true);
    }
  });
  // The fade measures from a new instant; reusing `launched` would put its share past 1 and skip
  // the fade.
  schedule_fade(screen, timers, timers.clock->now());
}

void fade_step(const SetupScreen& screen, const Timers& timers, data::Clock::TimePoint fade_start) {
  if (!screen.opacity.is_alive() || !screen.is_first_launch.is_alive()) return;
  // The share comes from the clock, not from counting steps, so a late timer makes the opacity
  // jump ahead instead of lengthening the fade.
  const double t = std::chrono::duration<double>(since(*timers.clock, fade_start)).count() /
                   std::chrono::duration<double>(kFadeLength).count();
  if (t >= 1.0) {
    reactive::batch([&] {
      screen.opacity.set(0.0);
      screen.is_first_launch.set(false);
    });
    return;
  }
  // Quadratic ease-out, fast at first: at 60 ms t is 0.25, eased is 0.4375 and the opacity 0.5625;
  // at 120 ms the opacity is already 0.25.
  const double eased = 1.0 - (1.0 - t) * (1.0 - t);
  screen.opacity.set(1.0 + (0.0 - 1.0) * eased);
  schedule_fade(screen, timers, fade_start);
}

void install_entrance_reveal(reactive::Signal<state::StartupState> progress, reactive::Signal<bool> revealed,
                             reactive::Signal<uint8_t> regions, bool first_launch,
                             std::shared_ptr<animation::Scheduler> scheduler) {
  const bool staggered =
      scheduler && animation::presence_allowed(animation::motion_prefs(), animation::Follow::Enabled);
  // Regions are hidden only when timers can bring them back. Otherwise the count stays as the
  // caller left it.
  if (staggered && progress.get_untracked().phase != Phase::Failed) regions.set(0);
  // Shared because the effect runs again on each progress change, and DataLoaded followed by
  // Complete must not start the timers twice.
  auto fired = std::make_shared<bool>(false);
  reactive::create_effect([progress, revealed, regions, first_launch, scheduler, fired] {
    const Phase phase = progress.get().phase;
    if (*fired) return;
    if (phase == Phase::Failed) {
      // A failed start reveals nothing over time, yet the window must not stay blank.
      *fired = true;
      regions.try_set(kEntranceRegions);
      return;
    }
    if (phase != Phase::DataLoaded && phase != Phase::Complete) return;
    *fired = true;
    // Thirteen regions one step apart after a lead, and the flag 100 ms after the last.
    const std::chrono::milliseconds step{first_launch ? 50 : 200};
    const std::chrono::milliseconds lead{first_launch ? 100 : 500};
    // On a first launch region 12 is due at 100 + 12 × 50 = 700 ms and the flag at 100 + 13 × 50 +
    // 100 = 850 ms.
    const auto after = lead + kEntranceRegions * step + std::chrono::milliseconds(100);
    if (!scheduler) return;
    // With nothing held back the region timers are skipped, but the flag below still waits its
    // full time. The untracked read keeps the effect from depending on the count it writes.
    if (regions.get_untracked() < kEntranceRegions) {
      // The sidebar (region 0) with the data: held back to its lead, the window showed the
      // figures beside a blank column, and a window thread busy building pages ahead fires
      // the lead's timer late (a second and more at the larger portfolios).
      regions.try_set(std::max<uint8_t>(regions.get_untracked(), 1));
      for (uint8_t i = 1; i < kEntranceRegions; ++i)
        scheduler->schedule_once(lead + i * step, [regions, i] {
          // The count only rises here, so order does not matter: if timer 5 has already set 6, a
          // late timer 3 finds 6 above 3 and leaves it.
          if (regions.get_untracked() <= i) regions.try_set(static_cast<uint8_t>(i + 1));
        });
    }
    scheduler->schedule_once(after, [revealed] { revealed.try_set(true); });
  });
}

app::theme::StyleRecord setup_overlay_style(bool visible, bool dismissing, double opacity) {
  StyleRecord s;
  s.position = app::theme::Position::Absolute;
  s.inset = app::theme::Edges{0, 0, 0, 0};
  s.z_index = 2900;
  s.align_items = app::theme::AlignItems::Center;
  s.justify_content = app::theme::JustifyContent::Center;
  s.padding = app::theme::Edges{24, 24, 24, 24};
  if (!visible) {
    s.display = app::theme::Display::None;
    return s;
  }
  // Until dismissal the passed opacity is ignored and the layer stays at the theme colour's own
  // alpha.
  s.background = app::theme::fade(app::theme::direct_color(T::BgPrimary), dismissing ? opacity : 1.0);
  return s;
}

app::theme::StyleRecord setup_card_style(double opacity) {
  const auto t = app::theme::current();
  StyleRecord s;
  s.width = Length::px(460);
  s.max_width = Length::percent(100);
  s.padding = app::theme::Edges{28, 28, 28, 28};
  s.radius = 12;
  // Border, background and shadow are faded one by one because the record sets no opacity for the
  // card as a whole; a colour added unfaded would stay solid until the screen went.
  s.set_border(1, app::theme::fade(app::theme::direct_color(t, T::BorderDefault), opacity));
  s.background = app::theme::fade(app::theme::color(t, T::BgSurface), opacity);
  s.shadow = app::theme::BoxShadow{18, 0.0, 0, 6, app::theme::fade(shadow_colour(t), opacity)};
  return s;
}

app::theme::StyleRecord setup_eyebrow_style(double opacity) {
  const auto t = app::theme::current();
  return faded_text(app::theme::scaled_size(t, t.fonts.size_caption), t.fonts.weight_strong,
                    app::theme::color(t, T::TextSecondary), opacity);
}

app::theme::StyleRecord setup_title_style(double opacity) {
  const auto t = app::theme::current();
  StyleRecord s = faded_text(app::theme::scaled_size(t, t.fonts.size_large), t.fonts.weight_emphasis,
                             app::theme::direct_color(t, T::TextPrimary), opacity);
  s.margin.top = 6;
  return s;
}

app::theme::StyleRecord setup_body_style(double opacity) {
  const auto t = app::theme::current();
  StyleRecord s = faded_text(app::theme::scaled_size(t, t.fonts.size_body), std::nullopt,
                             app::theme::color(t, T::TextSecondary), opacity);
  s.margin.top = 8;
  s.max_width = Length::px(420);
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord setup_note_style(double opacity) {
  const auto t = app::theme::current();
  StyleRecord s = faded_text(app::theme::scaled_size(t, t.fonts.size_caption), std::nullopt,
                             app::theme::color(t, T::TextSecondary), opacity);
  s.margin.top = 18;
  s.max_width = Length::px(420);
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord step_marker_style(double opacity, StepState state) {
  const auto t = app::theme::current();
  // The starting value also covers a state outside the four cases.
  T token = T::TextTertiary;
  switch (state) {
    case StepState::Pending: token = T::TextTertiary; break;
    case StepState::Running: token = T::TextAccent; break;
    case StepState::Done: token = T::TextPositive; break;
    case StepState::Failed: token = T::TextNegative; break;
  }
  StyleRecord s = faded_text(app::theme::scaled_size(t, t.fonts.size_body), std::nullopt,
                             app::theme::color(t, token), opacity);
  // A fixed width that may not shrink keeps the step texts aligned while the glyph changes from
  // dot to spinner to check mark.
  s.width = Length::px(18);
  s.flex_shrink = 0;
  s.justify_content = app::theme::JustifyContent::Center;
  s.font_family = app::theme::resolve_font_family(t.fonts.mono, "monospace");
  return s;
}

app::theme::StyleRecord step_text_style(double opacity, StepState state) {
  const auto t = app::theme::current();
  // Running and Done share the primary colour, so only the marker tells them apart.
  Color colour = app::theme::direct_color(t, T::TextPrimary);
  if (state == StepState::Pending) colour = app::theme::color(t, T::TextTertiary);
  if (state == StepState::Failed) colour = app::theme::color(t, T::TextNegative);
  return faded_text(app::theme::scaled_size(t, t.fonts.size_body), std::nullopt, colour, opacity);
}

// Takes no opacity, as it sets no colour; the same holds for the row style.
app::theme::StyleRecord step_list_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  s.margin.top = 18;
  return s;
}

app::theme::StyleRecord step_row_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  s.row_gap = 10;
  s.column_gap = 10;
  return s;
}

}  // namespace vek::app::first_launch
