/*
 * Starts the background loads behind the security page through callbacks held in the shared state,
 * which may be absent. One effect follows the open security on any page and marks its research as
 * awaited; the other builds a subject from the view, the selection and the loaded profile, and
 * asks for fundamentals. Both keep what they saw last in a shared record that outlives a single
 * run, and compare against it so that a rerun with the same values requests nothing.
 */
#include "app/logic/window/effects/security_requests.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

namespace {
// What the effect saw last: nothing before its first run, then none or a value.
template <class T>
struct SeenRequest {
  bool ran = false;
  std::optional<T> value;
};

struct SecuritySubject {
  std::string symbol;  // upper case
  std::vector<std::string> related;
  friend bool operator==(const SecuritySubject&, const SecuritySubject&) = default;
};

// Takes one symbol or a list of them, and drops the request without a trace when no callback is
// installed.
void request(const state::AppState& s, state::FundamentalsRequest what) {
  if (const auto& slot = s.shared->callbacks.reads.request_fundamentals; slot && *slot) (*slot)(what);
}
}  // namespace

// For "abc" with related "xyz", "", "ABC" and "XYZ" the result is just "XYZ". The sorted, unique
// form also lets the research effect compare two lists with plain equality, whatever order the
// profile gives.
std::vector<std::string> related_symbols(const core::CompanyOverview* profile, const std::string& symbol) {
  std::vector<std::string> out;
  // An overview still belonging to the previous security counts as none.
  if (!profile || core::unicode::ascii_upper(profile->symbol) != core::unicode::ascii_upper(symbol))
    return out;
  const std::string own = core::unicode::ascii_upper(symbol);
  for (const core::RelatedSecurity& r : profile->related) {
    if (r.symbol.empty()) continue;
    std::string upper = core::unicode::ascii_upper(r.symbol);
    if (upper != own) out.push_back(std::move(upper));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void install_security_open_effect(const state::AppState& s) {
  auto seen = std::make_shared<SeenRequest<state::RecentSecurity>>();
  reactive::create_effect([selected = s.subject.open_security, awaited = s.loaded.security_research_awaited,
                           shared = s.shared, seen] {
    std::optional<state::RecentSecurity> now = selected.get();
    const bool changed = now && (!seen->ran || seen->value != now);
    if (changed) {
      if (const auto& load = shared->callbacks.reads.open_security; load && *load) {
        // Marked before the load is called, so an answer that comes during the call already finds
        // its symbol awaited.
        reactive::set_if_changed(awaited,
                                 std::optional<std::string>(core::unicode::ascii_upper(now->symbol)));
        (*load)(*now);
      }
    } else if (!now) {
      reactive::set_if_changed(awaited, std::optional<std::string>());
    }
    seen->ran = true;
    seen->value = std::move(now);
  });
}

void install_security_research_effect(const state::AppState& s) {
  auto seen = std::make_shared<SeenRequest<SecuritySubject>>();
  reactive::create_effect([s, seen] {
    std::optional<SecuritySubject> now;
    // The selection and the profile are read inside this branch, so on other pages their changes
    // do not concern the effect.
    if (s.nav.current_view.get() == state::View::Security) {
      if (auto selected = s.subject.open_security.get()) {
        SecuritySubject subject{core::unicode::ascii_upper(selected->symbol), {}};
        s.subject.security_profile.with([&](const auto& profile) {
          subject.related = related_symbols(profile ? profile->get() : nullptr, subject.symbol);
        });
        now = std::move(subject);
      }
    }
    if (now) {
      const SecuritySubject* before = seen->value ? &*seen->value : nullptr;
      if (!before || before->symbol != now->symbol) request(s, now->symbol);
      // Compared apart from the symbol because the profile can arrive later: a first run with
      // "ABC" and no profile asks for the symbol, and the run after the profile brings "XYZ" asks
      // for the list alone.
      if (!now->related.empty() && (!before || before->related != now->related)) request(s, now->related);
    }
    seen->ran = true;
    // Off the page this stores none, so coming back asks again for both the symbol and the list.
    seen->value = std::move(now);
  });
}

}  // namespace vek::app::window
