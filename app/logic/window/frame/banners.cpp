/*
 * Holds the decisions behind the two notices as free functions a view can call: wording picked
 * from flags, whether a button shows, what a click does, and style records built afresh on each
 * call. Nothing is kept here between calls. State comes in as arguments, and clicks act by writing
 * signals or calling the callbacks handed in.
 */
#include "app/logic/window/frame/banners.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "reactive/reactive.h"

namespace vek::app::shell {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

constexpr std::string_view kWelcomeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 4v15a1 1 0 0 0 1 1h15"/><path d="M7 14l3-3 3 3 5-5"/></svg>)";

// Both layers must hold: the slot itself and the function inside it. The slot is tested first
// because the second test dereferences it.
bool present(const state::Slot<void()>& slot) { return slot && *slot; }

StyleRecord fixed_12(T colour) {
  StyleRecord s;
  s.font_size = 12.0F;
  s.color = theme::color(colour);
  return s;
}
}  // namespace

// A label that is present but empty is returned as it stands; only an absent one falls back to the
// default words.
std::string update_link_text(const std::optional<std::string>& status_label) {
  return status_label ? *status_label : std::string("Update now");
}

void update_link_click(uint8_t update_flow_state, const state::NavigationState& nav,
                       const std::function<void()>& restart) {
  // The ready state ends here with or without a restart function, so an empty one makes the click
  // do nothing and the settings stay closed.
  if (update_flow_state == kUpdateReadyToRestart) {
    if (restart) restart();
    return;
  }
  // Section and view change in one batch, so effects that follow both see the settings open at
  // About and not first at the section shown before.
  reactive::batch([&] {
    nav.settings_section.set(std::string("About"));
    window::switch_view(nav, state::View::Settings);
  });
}

std::string_view recheck_link_text(bool checking) { return checking ? "Checking\u2026" : "Re-check now"; }

void recheck_release(const state::AppState& s) {
  if (const auto& start = s.shared->callbacks.pages.start_update_check; start && *start) (*start)(s);
}

std::string_view welcome_message(bool brokerage_available) {
  return brokerage_available ? "Connect a brokerage with SnapTrade or import a CSV or OFX statement to see "
                               "your portfolio come to life."
                             : "Import a CSV or OFX statement, or add an account by hand, to see your "
                               "portfolio come to life.";
}

// Connecting needs a handler and permission: with a handler set but connect_allowed left at its
// default of false, the button stays hidden. The import and demo actions depend on their handler
// alone.
bool shows_connect(const WelcomeInputs& in) { return present(in.connect) && in.connect_allowed; }
bool shows_import(const WelcomeInputs& in) { return present(in.import); }
bool shows_demo_link(const WelcomeInputs& in) { return present(in.load_demo); }

std::string_view demo_link_text(bool loading) {
  return loading ? "Loading the demo portfolio…" : "Or explore a demo portfolio";
}

std::string_view welcome_icon_svg() { return kWelcomeIcon; }

void load_demo_once(state::Signal<bool> loading, const state::Slot<void()>& loader) {
  // Liveness is tested before the read. The read is untracked, so a caller running inside an
  // effect does not subscribe to the flag.
  if (!loading.is_alive() || loading.get_untracked()) return;
  // The flag goes up before the loader starts, so a click arriving during the load stops at the
  // guard above. Nothing here lowers it: it must be set back to false elsewhere before another
  // click can start a load.
  loading.set(true);
  if (loader && *loader) (*loader)();
}

theme::StyleRecord version_banner_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(16, 8);
  s.row_gap = 8;
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  s.background = theme::color(T::BgWarning);
  return s;
}

theme::StyleRecord version_banner_text_style() { return fixed_12(T::TextPrimary); }

theme::StyleRecord version_banner_link_style() {
  theme::StyleRecord s = fixed_12(T::TextWarning);
  s.cursor = theme::Cursor::Pointer;
  return s;
}

theme::StyleRecord welcome_panel_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.background = theme::color(T::BgPrimary);
  return s;
}

theme::StyleRecord welcome_stack_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.max_width = theme::Length::px(460);
  return s;
}

theme::StyleRecord empty_state_icon_style() {
  StyleRecord s;
  s.width = theme::Length::px(40);
  s.height = theme::Length::px(40);
  s.color = theme::color(T::TextTertiary);
  s.margin.bottom = 8;
  return s;
}

theme::StyleRecord empty_state_title_style() {
  theme::StyleRecord s = theme::subtitle_strong_text_style();
  s.margin.bottom = 4;
  return s;
}

theme::StyleRecord empty_state_message_style() {
  theme::StyleRecord s = theme::body_secondary_style();
  s.text_overflow = theme::TextOverflow::Wrap;
  // Narrower than the 460 px limit of the stack, so long text wraps 40 px before the stack reaches
  // its widest.
  s.max_width = theme::Length::px(420);
  return s;
}

theme::StyleRecord empty_state_actions_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.column_gap = 16;
  s.row_gap = 16;
  s.padding.top = 16;
  return s;
}

theme::StyleRecord demo_link_style(bool loading) {
  StyleRecord s;
  s.font_size = theme::caption_size();
  s.margin.top = 4;
  // While loading, the link gives up its accent colour, pointer and hover change, matching
  // load_demo_once, which ignores clicks during that time.
  if (loading) {
    s.color = theme::color(T::TextSecondary);
    s.cursor = theme::Cursor::Default;
  } else {
    s.color = theme::color(T::TextAccent);
    s.cursor = theme::Cursor::Pointer;
    s.hover.edit().color = theme::color(T::BorderFocus);
  }
  return s;
}

}  // namespace vek::app::shell
