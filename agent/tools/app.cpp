/*
 * Checks the arguments of the window tools and leaves the work to the UI bridge, answering through
 * a reply callback. An error found here is replied at once; otherwise the callback moves into the
 * bridge call, which answers later or straight away. A move passes its target check, then the
 * session's rate limit, then the bridge check, in that order. The navigation slot is the only
 * state kept between calls, and its own mutex guards it.
 */
#include "agent/tools/app.h"

#include <cstdio>

#include "agent/log_text.h"
#include "agent/tools/catalogue.h"
#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace app_detail {

AgentError no_window() {
  return AgentError{"the Vek window is not available to agents", false, ErrorCode::AppUnreachable};
}

// The trimmed text, or none when absent or blank.
std::optional<std::string> given(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto t = core::unicode::trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

}  // namespace app_detail
}  // namespace

void get_app_state_body(const std::shared_ptr<UiBridge>& ui, const GetAppStateParams& params,
                        CancelToken cancel, AgentReply<dto::AppStateDto> reply) {
  if (!ui) return reply(Err(app_detail::no_window()));
  // Only an explicit false drops the surfaces; an absent flag keeps them.
  const bool skip = params.include_surfaces == std::optional<bool>(false);
  ui->get_app_state(std::move(cancel), [skip, reply = std::move(reply)](AgentResult<dto::AppStateDto> state) {
    // The bridge takes no such flag, so its answer is trimmed here; an error passes through
    // untouched.
    if (state && skip) state->surfaces.clear();
    reply(std::move(state));
  });
}

AgentResult<WindowRequest> show_target(const ShowTargetParam& t) {
  using app_detail::given;
  const auto view = given(t.view), security = given(t.security), tag = given(t.tag), note = given(t.note_id);
  const bool performance = t.performance == std::optional<bool>(true);
  // Blank texts and performance=false count as not given: a view of two spaces with tag "tech"
  // counts 1 and shows the tag, while a view and a tag count 2 and are refused.
  const int count = int(view.has_value()) + int(security.has_value()) + int(tag.has_value()) +
                    int(note.has_value()) + int(performance);
  if (count != 1)
    return Err(AgentError::invalid_params(
        "target must supply exactly one of view, security, tag, note_id, or performance"));
  if (view) return WindowRequest{ShowView{*view}};
  if (security) {
    auto range = given(t.research_range);
    // The parsed window is used only for this check; the trimmed text itself travels on in the
    // request.
    if (range && !core::ValuationWindow::parse(*range))
      return Err(AgentError::invalid_params("invalid research_range '" + log_text(*range) +
                                            "', expected 1y, 3y, 5y, 10y, or max"));
    return WindowRequest{ShowSecurity{core::unicode::to_upper(*security), given(t.module), std::move(range)}};
  }
  if (tag) return WindowRequest{ShowTag{*tag}};
  if (note) return WindowRequest{ShowNote{*note}};
  // With a count of exactly one and the four texts absent, performance must be the one asked for.
  return WindowRequest{ShowPerformance{given(t.range).value_or("1y")}};
}

AgentResult<Unit> take_navigation(NavigationSlot& slot, vek::data::Clock::TimePoint now) {
  // Held over both the check and the update, so two calls at once cannot both take the same move.
  std::lock_guard lock(slot.mu);
  if (slot.last) {
    // A time before the last move counts as no time elapsed, which keeps the wait from exceeding
    // the interval. With a move at 10.0 s and a call at 11.5 s, 1.5 s have elapsed and the error
    // says to retry after 0.5s; at 12.0 s the call passes.
    const auto elapsed = now > *slot.last ? now - *slot.last : vek::data::Clock::TimePoint::duration::zero();
    if (elapsed < kNavMinInterval) {
      const double wait = std::chrono::duration<double>(kNavMinInterval - elapsed).count();
      char text[160];
      std::snprintf(
          text, sizeof text,
          "navigation is limited to one move every %llds; retry after %.1fs. Navigate once, at the end "
          "of your work.",
          static_cast<long long>(kNavMinInterval.count()), wait);
      return Err(AgentError{text, false, ErrorCode::RateLimited});
    }
  }
  // Reached only by a granted move, so refused calls do not lengthen the wait.
  slot.last = now;
  return Unit{};
}

void show_in_app_body(const std::shared_ptr<UiBridge>& ui, NavigationSlot& slot,
                      const vek::data::Clock& clock, const ShowInAppParams& params, CancelToken cancel,
                      AgentReply<dto::AppStateDto> reply) {
  auto request = show_target(params.target);
  if (!request) return reply(Err(std::move(request).error()));
  // Taken after the target check, so a malformed target costs the session no move.
  if (auto taken = take_navigation(slot, clock.now()); !taken) return reply(Err(std::move(taken).error()));
  if (!ui) return reply(Err(app_detail::no_window()));
  ui->show_in_app(std::move(request).value(), std::move(cancel), std::move(reply));
}

void set_ui_preferences_body(const std::shared_ptr<UiBridge>& ui, const SetUiPreferencesParams& params,
                             CancelToken cancel, AgentReply<dto::UiSurfaceDto> reply) {
  const bool reset = params.reset == std::optional<bool>(true);
  // Equal values mean both or neither were given. Items with reset=false pass, and an empty list
  // still counts as given.
  if (reset == params.items.has_value())
    return reply(Err(AgentError::invalid_params("provide exactly one of 'items' or 'reset: true'")));
  if (!ui) return reply(Err(app_detail::no_window()));
  // Stays empty on a reset, which tells the bridge apart from a list with no items.
  std::optional<std::vector<SetUiItem>> items;
  if (params.items) {
    items.emplace();
    for (const auto& i : *params.items) items->push_back(SetUiItem{i.id, i.visible});
  }
  ui->set_ui_preferences(params.surface, std::move(items), reset, std::move(cancel),
                         [reply = std::move(reply)](AgentResult<dto::UiSurfaceDtoInner> surface) {
                           if (!surface) return reply(Err(std::move(surface).error()));
                           reply(dto::UiSurfaceDto{std::move(surface).value()});
                         });
}

}  // namespace vek::agent::tools
