/*
 * Builds the notices for an outdated build and for an empty portfolio out of bound labels and
 * buttons. The banner's slot watches the release status and creates or drops the banner, whose
 * texts then follow their own signals. The welcome panel is built once from its inputs: which
 * actions it offers is settled at that moment, while the demo link keeps following its loading
 * signal. Wording, styles and click rules come from the shell functions.
 */
#include "app/ui/window/frame/banners_view.h"

#include <memory>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/update_status.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::components::EventFlow;
using app::theme::StyleRecord;
using toolkit::label;
using toolkit::text_of;
}  // namespace

toolkit::View* version_banner(const state::AppState& s, UpdateFlow flow) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("version-banner"));
  toolkit::bind(row, shell::version_banner_style);
  row->add(label(shell::kVersionBannerText, shell::version_banner_text_style));
  auto* link = label("", shell::version_banner_link_style);
  link->setObjectName(QStringLiteral("version-banner-link"));
  // The state is read first, so the text follows it in both cases. The update progress is read,
  // and so subscribed to, just when the flow supplies no status function. A supplied function that
  // returns nothing does not fall back to the progress; the empty result goes to update_link_text
  // as it is.
  toolkit::bind_text(link, [state = s.status.update_flow_state, status = flow.status_label,
                            progress = s.flows.update_progress] {
    const uint8_t now = state.get();
    return shell::update_link_text(status ? status(now) : window::status_label(progress.get()));
  });
  link->set_on_click([state = s.status.update_flow_state, nav = s.nav, restart = flow.restart] {
    // A click needs the state of that moment and no subscription, so it is read untracked.
    shell::update_link_click(state.get_untracked(), nav, restart);
    return EventFlow::Stop;
  });
  row->add(link);
  auto* recheck = label("", shell::version_banner_link_style);
  recheck->setObjectName(QStringLiteral("version-banner-recheck"));
  toolkit::bind_text(recheck, [checking = s.flows.update_checking] {
    return std::string(shell::recheck_link_text(checking.get()));
  });
  recheck->set_on_click([s] {
    shell::recheck_release(s);
    return EventFlow::Stop;
  });
  row->add(recheck);
  auto* spacer = new toolkit::View;
  // Takes the free width of the row, which keeps the text and both links together at its start.
  spacer->set_layer(0, [] {
    app::theme::StyleRecord st;
    st.flex_grow = 1;
    return st;
  }());
  row->add(spacer);
  return row;
}

toolkit::View* version_banner_slot(const state::AppState& s, UpdateFlow flow) {
  auto* slot = new toolkit::View(toolkit::Axis::Column);
  // Without this the layout could squeeze the banner when the column around it runs short of room.
  slot->set_layer(0, [] {
    app::theme::StyleRecord st;
    st.flex_shrink = 0;
    return st;
  }());
  // The memo passes on changes of the answer alone: a new release status that still requires an
  // update leaves the banner standing instead of building it again. It is created in the slot's
  // scope, so it lives as long as the slot.
  const auto shown = slot->scope().run([&] {
    return reactive::create_memo<bool>(
        [r = s.status.release_status] { return window::update_required(r.get()); });
  });
  toolkit::dyn_child(slot, [shown, s, flow = std::move(flow)]() -> QWidget* {
    if (!shown.get()) return nullptr;
    // Signals read while the banner is being built must not become dependencies of the slot, or a
    // change in one would replace the whole banner. The flow is copied in, since the banner may be
    // built more than once.
    return reactive::untrack([&] { return version_banner(s, flow); });
  });
  return slot;
}

toolkit::View* welcome_panel(shell::WelcomeInputs in) {
  auto* panel = new toolkit::View(toolkit::Axis::Column);
  panel->setObjectName(QStringLiteral("welcome-panel"));
  toolkit::bind(panel, shell::welcome_panel_style);
  auto* stack = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(stack, shell::welcome_stack_style);

  auto* icon = new toolkit::SvgIcon(
      QByteArray(shell::welcome_icon_svg().data(), static_cast<qsizetype>(shell::welcome_icon_svg().size())));
  toolkit::bind(icon, shell::empty_state_icon_style);
  stack->add(icon);
  stack->add(label(shell::kWelcomeTitle, shell::empty_state_title_style));
  auto* message = new WrappedLabel(text_of(shell::welcome_message(in.brokerage_available)));
  toolkit::bind(message, shell::empty_state_message_style);
  message->set_alignment(Qt::AlignHCenter | Qt::AlignVCenter);
  stack->add(message);

  // The row is made when at least one button goes into it, so an empty row takes no place in the
  // stack.
  if (shell::shows_connect(in) || shell::shows_import(in)) {
    auto* actions = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(actions, shell::empty_state_actions_style);
    if (shell::shows_connect(in)) {
      components::ButtonSpec spec;
      spec.label = std::string(shell::kConnectLabel);
      spec.on_click = in.connect;
      actions->add(components::button(std::move(spec)));
    }
    if (shell::shows_import(in)) {
      // A button, the main one where no brokerage can be linked: the page's next step.
      components::ButtonSpec spec;
      spec.label = std::string(shell::kImportLabel);
      // With both buttons shown, Connect comes first and Import is Secondary; with Import alone it
      // becomes Primary.
      spec.variant = shell::shows_connect(in) ? components::ButtonVariant::Secondary
                                              : components::ButtonVariant::Primary;
      spec.on_click = in.import;
      auto* button = components::button(std::move(spec));
      button->setObjectName(QStringLiteral("welcome-import"));
      actions->add(button);
    }
    stack->add(actions);
  }

  if (shell::shows_demo_link(in)) {
    auto* demo = new toolkit::TextLabel;
    demo->setObjectName(QStringLiteral("welcome-demo-link"));
    // Style and text read the same loading signal, so the link changes its look and its words
    // together.
    toolkit::bind(demo, [loading = in.demo_loading] { return shell::demo_link_style(loading.get()); });
    toolkit::bind_text(
        demo, [loading = in.demo_loading] { return std::string(shell::demo_link_text(loading.get())); });
    demo->set_on_click([loading = in.demo_loading, loader = in.load_demo] {
      shell::load_demo_once(loading, loader);
      return EventFlow::Stop;
    });
    stack->add(demo);
  }
  panel->add(stack);
  return panel;
}

// The values are matched to the fields by position, so their order here must follow the struct.
// The brokerage_linking_configured flag is passed twice, second and last, which makes those two
// inputs agree for the window state.
shell::WelcomeInputs welcome_inputs(const state::AppState& s) {
  const auto& callbacks = s.shared->callbacks;
  return {callbacks.brokerage.connect_account,
          s.shared->brokerage_linking_configured,
          callbacks.statement_file.import_statement,
          callbacks.demo.load_demo,
          s.portfolio.demo_loading,
          s.shared->brokerage_linking_configured};
}

}  // namespace vek::app::ui::frame
