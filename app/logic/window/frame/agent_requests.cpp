#include "app/logic/window/frame/agent_requests.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/window/catalog/surface_lists.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/state/view_switch.h"
#include "core/chart/time_range.h"
#include "core/fundamentals/fundamentals.h"
#include "core/name_rule.h"
#include "core/unicode.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
constexpr std::string_view kLogTarget = "vek";

// Why the window did not show a target; none once it shows it.
using Refusal = std::optional<std::string>;

Refusal show_view(const state::AppState& s, const agent::ShowView& r) {
  const std::optional<state::View> view = state::view_from_name(r.view);
  if (!view) return "no view named '" + r.view + "'";
  switch_view(s.nav, *view);
  return std::nullopt;
}

// The security page for the ticker, from wherever the window is: a fresh trail whose way
// back is the page shown now (or the one the security page came from), then the research
// window and the module the request names.
Refusal show_security(const state::AppState& s, const agent::ShowSecurity& r) {
  const state::View now = s.nav.current_view.get_untracked();
  const state::View back = now == state::View::Security
                               ? s.nav.security_return_view.get_untracked().value_or(state::View::Overview)
                               : now;
  // A listed security is chosen by its ticker in any ASCII case; another opens as written.
  state::RecentSecurity target{r.ticker, "", std::nullopt};
  s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& listed) {
    const std::string wanted = core::unicode::ascii_upper(r.ticker);
    for (const core::Security& sec : listed) {
      if (sec.ticker && core::unicode::ascii_upper(*sec.ticker) == wanted) {
        target = {*sec.ticker, sec.name, std::nullopt};
        return;
      }
    }
  });
  // A range or module the page does not know is refused before anything moves.
  std::optional<core::ValuationWindow> window;
  if (r.range && !(window = core::ValuationWindow::parse(*r.range)))
    return "no research range '" + *r.range + "'";
  std::optional<std::string> module;
  if (r.module && !(module = resolve_security_module(*r.module)))
    return "no research module '" + *r.module + "'";
  reactive::batch([&] {
    s.nav.security_history.set({});
    s.nav.security_return_view.set(back);
    // The detail of another security goes, so its data never shows under this one; the
    // same security keeps what is loaded (nothing would load it again).
    const bool other = s.subject.open_security.get_untracked() != target;
    s.subject.open_security.set(target);
    switch_view(s.nav, state::View::Security);
    if (other) s.loaded.security_research.set(nullptr);
    if (window) s.layout.security_price_range.set(static_cast<uint8_t>(window->kind));
    if (module) s.subject.module_focus.set(*module);
  });
  return std::nullopt;
}

// The tag page of the tag whose name reads like that one (as saving a tag treats it),
// the exact spelling first; the page shown now is its way back.
Refusal show_tag(const state::AppState& s, const agent::ShowTag& r) {
  std::optional<core::TagId> id;
  s.subject.tags.with_untracked([&](const std::vector<core::Tag>& tags) {
    const std::string wanted = core::name_rule::key(r.tag);
    for (const core::Tag& t : tags) {
      if (t.name == r.tag) {
        id = t.id;
        return;
      }
      if (!id && core::name_rule::key(t.name) == wanted) id = t.id;
    }
  });
  if (!id) return "no tag named '" + r.tag + "'";
  reactive::batch([&] {
    const state::View now = s.nav.current_view.get_untracked();
    if (now != state::View::Tag) s.nav.previous_view.set(now);
    s.subject.selected_tag.set(*id);
    switch_view(s.nav, state::View::Tag);
  });
  return std::nullopt;
}

// The Notes page on the note with exactly that id.
Refusal show_note(const state::AppState& s, const agent::ShowNote& r) {
  const core::UserEventId id(r.note_id);
  const bool known = s.subject.notes.with_untracked([&](const std::vector<core::UserEvent>& notes) {
    return std::any_of(notes.begin(), notes.end(), [&](const core::UserEvent& n) { return n.id == id; });
  });
  if (!known) return "no note with id '" + r.note_id + "'";
  open_note_in_notes(s, id);
  return std::nullopt;
}

// The performance page on the range the label names (1D … MAX or ALL, any case, blanks
// around ignored); the page takes the range up as it shows.
Refusal show_performance(const state::AppState& s, const agent::ShowPerformance& r) {
  const std::optional<core::TimeRange> range = core::time_range::parse_label(r.range);
  if (!range) return "no time range '" + r.range + "'";
  reactive::batch([&] {
    s.layout.performance_range_request.set(*range);
    switch_view(s.nav, state::View::Performance);
  });
  return std::nullopt;
}

template <class T, class... Ts>
constexpr size_t alternative_of(const std::variant<Ts...>*) {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (size_t i = 0; i < sizeof...(Ts); ++i)
    if (same[i]) return i;
  return sizeof...(Ts);
}

struct AgentTarget {
  size_t request;  // the alternative of agent::WindowRequest it answers
  Refusal (*show)(const state::AppState&, const agent::WindowRequest&);
};

template <class Request, Refusal (*Show)(const state::AppState&, const Request&)>
constexpr AgentTarget target() {
  constexpr size_t index = alternative_of<Request>(static_cast<const agent::WindowRequest*>(nullptr));
  static_assert(index < std::variant_size_v<agent::WindowRequest>, "not a window request");
  return {index, [](const state::AppState& s, const agent::WindowRequest& r) {
            return Show(s, std::get<Request>(r));
          }};
}

// What the window can show an agent, one row per kind of request (see the header).
constexpr AgentTarget kTargets[] = {
    target<agent::ShowView, show_view>(),
    target<agent::ShowSecurity, show_security>(),
    target<agent::ShowPerformance, show_performance>(),
    target<agent::ShowTag, show_tag>(),
    target<agent::ShowNote, show_note>(),
};

// How a refusal names a target, and the page that would show it.
struct Unshown {
  std::string what;
  std::string_view page;
};
Unshown unshown(const agent::ShowView& r) { return {"view '" + r.view + "'", "that view"}; }
Unshown unshown(const agent::ShowSecurity& r) { return {"security '" + r.ticker + "'", "a security page"}; }
Unshown unshown(const agent::ShowTag& r) { return {"tag '" + r.tag + "'", "a tag page"}; }
Unshown unshown(const agent::ShowNote& r) { return {"note '" + r.note_id + "'", "a note"}; }
Unshown unshown(const agent::ShowPerformance& r) {
  return {"performance range '" + r.range + "'", "a performance range"};
}

// The refusal for a kind of request no page answers yet.
std::string not_shown_yet(const agent::WindowRequest& request) {
  const Unshown u = std::visit([](const auto& r) { return unshown(r); }, request);
  return u.what + " cannot be shown: this version of Vek cannot open " + std::string(u.page) + " yet";
}

Refusal show_target(const state::AppState& s, const agent::WindowRequest& request) {
  for (const AgentTarget& t : kTargets)
    if (t.request == request.index()) return t.show(s, request);
  return not_shown_yet(request);
}
}  // namespace

agent::WindowState agent_window_state(const state::NavigationState& nav, const state::SubjectState& subject) {
  const state::View view = nav.current_view.get_untracked();
  agent::WindowState out{std::string(state::view_name(view)), std::nullopt, std::nullopt};
  if (view == state::View::Security) {
    subject.open_security.with_untracked([&](const auto& open) {
      if (open) out.selected_security = open->symbol;
    });
  } else if (view == state::View::Tag) {
    if (const auto id = subject.selected_tag.get_untracked()) {
      subject.tags.with_untracked([&](const std::vector<core::Tag>& tags) {
        for (const auto& t : tags)
          if (t.id == *id) out.selected_tag = t.name;
      });
    }
  }
  return out;
}

// The window's dialogs; one that lands adds its flag here.
bool agent_dialog_open(const state::AppState& s) {
  auto present = [](const auto& signal) {
    return signal.with_untracked([](const auto& value) { return value.has_value(); });
  };
  return s.nav.palette_open.get_untracked() || s.nav.symbol_palette_open.get_untracked() ||
         present(s.nav.tag_picker_target) || present(s.nav.security_picker_target) ||
         s.prefs.theme_picker_open.get_untracked() || s.keys.hotkey_dialog_open.get_untracked() ||
         present(s.overlays.note_editor_request) || present(s.overlays.quick_capture_request) ||
         s.holdings.save_view_dialog_open.get_untracked() || present(s.flows.account_form_request) ||
         present(s.flows.tracking_dialog_request);
}

void apply_agent_ui_pref(const state::AppState& s, UiPrefRequest request) {
  // The agent's tool has stored the list already; the window only takes it up.
  if (auto surface = catalog::items_for_surface(s, request.surface)) {
    surface->items.set(std::move(request.items));
    return;
  }
  log::debug(kLogTarget, "ui pref drain: unknown surface", {{"surface", request.surface}});
}

void answer_agent_request(const state::AppState& s, ShowRequest request) {
  if (request.request) {
    if (agent_dialog_open(s))
      return request.reply.send(
          Err(agent::AgentError{std::string(kAgentDialogOpen), false, agent::ErrorCode::Conflict}));
    if (auto refused = show_target(s, *request.request))
      return request.reply.send(Err(agent::AgentError::not_found(std::move(*refused))));
  }
  request.reply.send(agent_window_state(s.nav, s.subject));
}

AgentRequestHandlers agent_request_handlers() { return {apply_agent_ui_pref, answer_agent_request}; }

}  // namespace vek::app::window
