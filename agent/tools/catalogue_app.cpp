/*
 * Binds the three tools that talk to the running window to their bodies. A call enters through
 * window_call, which passes the session context and the shared navigation slot to an adapter here;
 * the adapter picks out the UI object and hands over the cancel token and the reply. No adapter
 * returns a result: the answer, value or error, travels through the reply, possibly after the
 * adapter has returned.
 */
#include "agent/tools/catalogue_routes.h"

#include "agent/dto/ui.h"
#include "agent/tools/app.h"

namespace vek::agent::tools::catalogue_detail {
namespace {

void get_app_state_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot&,
                        const GetAppStateParams& p, CancelToken cancel, AgentReply<dto::AppStateDto> reply) {
  get_app_state_body(c->ui, p, std::move(cancel), std::move(reply));
}
// The one adapter that uses the slot; the other two leave it unnamed, so reading the state or
// setting preferences does not count as a move. window_call keeps the slot alive by capturing its
// shared pointer.
void show_in_app_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot& nav,
                      const ShowInAppParams& p, CancelToken cancel, AgentReply<dto::AppStateDto> reply) {
  // A context without a clock falls back to the system clock, so a context that carries one
  // decides the time the move limit is measured by.
  const auto& clock = c->clock ? *c->clock : *vek::data::SystemClock::shared();
  show_in_app_body(c->ui, nav, clock, p, std::move(cancel), std::move(reply));
}
void set_ui_preferences_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot&,
                             const SetUiPreferencesParams& p, CancelToken cancel,
                             AgentReply<dto::UiSurfaceDto> reply) {
  set_ui_preferences_body(c->ui, p, std::move(cancel), std::move(reply));
}

constexpr RouteDef kAppTable[] = {
    // app
    {"get_app_state", "App State", Capability::App, Profile::LocalRead, &input_of<GetAppStateParams>,
     &schema::output_schema<dto::AppStateDto>,
     &window_call<GetAppStateParams, dto::AppStateDto, &get_app_state_call>,
     "Where the user is in the running app right now \u2014 the visible view and the selected security or "
     "tag "
     "\u2014 plus every customizable surface with its item catalog, current visibility, and display order"},
    {"set_ui_preferences", "Set UI Preferences", Capability::App, Profile::UiChange,
     &input_of<SetUiPreferencesParams>, &schema::output_schema<dto::UiSurfaceDto>,
     &window_call<SetUiPreferencesParams, dto::UiSurfaceDto, &set_ui_preferences_call>,
     "Set the visibility and order of a UI surface's items, or reset the surface to defaults; changes apply "
     "live in "
     "the running app"},
    {"show_in_app", "Show in App", Capability::App, Profile::UiChange, &input_of<ShowInAppParams>,
     &schema::output_schema<dto::AppStateDto>,
     &window_call<ShowInAppParams, dto::AppStateDto, &show_in_app_call>,
     "Put something on screen in the running Vek window: a view, a security (optionally scrolled to one "
     "research "
     "module), a tag, a note, or the performance view with a range set. Changes nothing that is stored, and "
     "never "
     "steals focus from another app. Navigate once, at the end of your work \u2014 it is rate-limited to one "
     "move "
     "every 2 seconds"},
};
// A fourth row fails the build here until kAppRoutes is raised, and then in the header until
// kToolCount matches the new sum.
static_assert(std::size(kAppTable) == kAppRoutes);

}  // namespace

std::span<const RouteDef> app_routes() { return kAppTable; }

}  // namespace vek::agent::tools::catalogue_detail
