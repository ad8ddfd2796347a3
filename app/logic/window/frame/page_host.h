#pragma once
// The page host without a display: when a page's content is built (the first time it is
// shown or built ahead, and never again), what its container shows (nothing, the loading
// panel, the failure panel or the page), the container's style, and the two timing lines
// written under VEK_PERF_LOG: "build <page>" around a page's build and "nav -> <page>" from
// a switch to the end of the first paint that shows the page.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/signals.h"
#include "core/currency.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// Where the timing lines go: on when VEK_PERF_LOG asks for them, written to standard error.
struct PerfLog {
  bool on = false;
  std::function<void(const std::string&)> write;
};
PerfLog process_perf_log();

// What the thirteen containers share; all but the log is the window state's.
struct PageHostInputs {
  state::Signal<state::View> current_view;
  std::map<state::View, state::Signal<bool>> prebuild;
  state::Signal<bool> portfolio_not_ready;
  state::Signal<std::optional<std::string>> portfolio_load_error;
  // The base the figures are being worked out in after a switch (none: they are current).
  state::Signal<std::optional<core::Currency>> recomputing_in;
  state::Slot<void()> retry;  // what "Try again" runs; no button without it
  PerfLog log;                // the process's
};

PageHostInputs page_host_inputs(const state::AppState& s);

// The page's build-ahead flag; a page missing from the map gets a fresh one that is false.
state::Signal<bool> prebuild_flag(const PageHostInputs& in, state::View page);

// A built page stays built; otherwise it is built once it is current or built ahead.
bool page_built(bool built, state::View current, state::View page, bool prebuilt);
// Keeps `built` by that rule, writing it only when it changes.
void install_built_flag_effect(state::Signal<bool> built, state::Signal<state::View> current,
                               state::View page, state::Signal<bool> prebuild);

// Only pages that need the portfolio wait for it.
bool page_pending(state::View page, bool portfolio_not_ready);

// The pages whose figures are in the base currency: while they are worked out in a new one
// these say so above the old base's figures, which stay written in their own currency.
bool page_shows_base_figures(state::View page);
// Whether the page says so now: a page of base figures while a new base is awaited.
bool page_recomputing(state::View page, const std::optional<core::Currency>& recomputing_in);

enum class PageContent : uint8_t { Empty, Loading, Failed, Page };
PageContent page_content(bool built, bool pending, bool load_failed);

// "[vek-perf] <label>: <ms with one decimal>ms"
std::string perf_ms_line(std::string_view label, double ms);
// Milliseconds on the monotonic clock with the fraction kept; 0 when `end` is earlier.
double precise_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

// Runs the page's builder, timed as "build <label>" when the log is on.
template <class F>
auto timed_page_build(state::View page, const PerfLog& log, F&& build) {
  const auto start = std::chrono::steady_clock::now();
  auto built = build();
  if (log.on && log.write) {
    log.write(perf_ms_line("build " + std::string(state::view_label(page)),
                           precise_ms(start, std::chrono::steady_clock::now())));
  }
  return built;
}

// The container: full size, not displayed unless its page is current. Shown with a switch
// recorded and the log on, it writes "nav -> <label>" timed from that switch to `now`.
theme::StyleRecord page_style(state::View current, state::View page, const PerfLog& log,
                              std::optional<std::chrono::steady_clock::time_point> switched,
                              std::chrono::steady_clock::time_point now);
// As a binding runs it: reads the current view and writes no line (the page's first paint
// after the switch does).
theme::StyleRecord page_style(state::Signal<state::View> current, state::View page);

// The loading and failure panels: a centred column filling the page.
inline constexpr std::string_view kLoadingTitle = "Loading portfolio…";
inline constexpr std::string_view kLoadingDetail = "Reading local data";
inline constexpr std::string_view kFailureTitle = "Could not load portfolio data";
inline constexpr std::string_view kRetryLabel = "Try again";
inline constexpr std::string_view kRecomputingDetail = "Working out every figure in the new base currency";
// "Recomputing in EUR…"
std::string recomputing_title(core::Currency base);
theme::StyleRecord page_recomputing_strip_style();
theme::StyleRecord page_recomputing_title_style();
theme::StyleRecord page_recomputing_detail_style();
theme::StyleRecord page_panel_style();
theme::StyleRecord page_panel_title_style();
theme::StyleRecord page_panel_detail_style();
// The error message: wraps within 420.
theme::StyleRecord page_panel_message_style();

// "Try again": runs the retry action when there is one.
void retry_portfolio_load(const state::Slot<void()>& retry);

}  // namespace vek::app::window
