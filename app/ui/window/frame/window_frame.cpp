#include "app/ui/window/frame/window_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <chrono>
#include <ctime>
#include <memory>
#include <utility>

#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/banners.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/frame/window_publish.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "app/ui/kit/toast/toast_stack.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "app/ui/window/frame/hotkey_dialog_view.h"
#include "app/ui/window/frame/status_area.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// Tells the width signal of every new layout of the root.
class RootResize final : public QObject {
 public:
  RootResize(toolkit::View* root, state::Signal<double> width) : QObject(root), root_(root), width_(width) {
    root->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == root_ && event->type() == QEvent::Resize && width_.is_alive()) {
      const QRect r = root_->rect();
      window::on_root_resize(width_, {0, 0, static_cast<double>(r.width()), static_cast<double>(r.height())},
                             [root = root_] {
                               if (root) root->update();
                             });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> root_;
  state::Signal<double> width_;
};

toolkit::View* box(toolkit::Axis axis, StyleRecord style) {
  auto* v = new toolkit::View(axis);
  v->set_layer(0, std::move(style));
  return v;
}

// The sidebar while its flag is set: its body and a rule at its right.
toolkit::View* sidebar_slot(
    const state::AppState& s, std::function<QWidget*()> body, std::function<QWidget*()> tags_body,
    std::function<QWidget*(const state::AppState&, std::function<QWidget*()>)> sidebar) {
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  slot->setObjectName(QStringLiteral("sidebar"));
  toolkit::dyn_child(slot,
                     [visible = s.nav.sidebar_visible, s, body = std::move(body),
                      tags_body = std::move(tags_body), sidebar = std::move(sidebar)]() -> QWidget* {
                       if (!visible.get()) return nullptr;
                       return reactive::untrack([&] {
                         auto* row = new toolkit::View(toolkit::Axis::Row);
                         row->set_layer(0, [] {
                           StyleRecord st;
                           st.height = Length::percent(100);
                           return st;
                         }());
                         QWidget* shown = body ? body() : sidebar ? sidebar(s, tags_body) : nullptr;
                         if (shown) row->add(shown);
                         auto* rule = new toolkit::View;
                         toolkit::bind(rule, app::theme::vertical_divider_style);
                         row->add(rule);
                         return static_cast<QWidget*>(row);
                       });
                     });
  return slot;
}
}  // namespace

std::shared_ptr<const toast::ActionHandler> toast_actions(const state::AppState& s,
                                                          state::Signal<bool> review_flag) {
  return std::make_shared<const toast::ActionHandler>([nav = s.nav, review_flag](toast::ToastAction action) {
    // An undo runs the toast's own action, never the window's.
    if (action == toast::ToastAction::None || action == toast::ToastAction::Undo) return;
    window::open_about_or_review(nav, review_flag, action == toast::ToastAction::OpenReview);
  });
}

Frame build_window_frame(QWidget* window, const state::AppState& s, FrameInputs in) {
  Frame f;
  f.root_width = reactive::create_signal(static_cast<double>(window->width()));

  // A child of the window before any layer, and kept under them: a widget given a parent
  // later would stack over the layers.
  auto* root = new toolkit::View(toolkit::Axis::Column, window);
  root->setObjectName(QStringLiteral("window-root"));
  toolkit::bind(root, app::theme::root_style);
  QWidget* bar = command_bar_wrapper(command_bar(s, std::move(in.command_bar)));
  root->add(bar);

  StyleRecord body_style;
  body_style.width = Length::percent(100);
  body_style.flex_grow = 1;
  body_style.min_height = Length::px(0);
  auto* body = box(toolkit::Axis::Row, body_style);
  body->add(sidebar_slot(s, std::move(in.sidebar_body), std::move(in.sidebar_tags_body), in.parts.sidebar));

  StyleRecord main_style;
  main_style.flex_grow = 1;
  main_style.height = Length::percent(100);
  main_style.min_width = Length::px(0);
  auto* main_column = box(toolkit::Axis::Column, main_style);
  if (!in.update.restart && in.parts.relaunch_into_update) {
    in.update.restart = [progress = s.flows.update_progress, relaunch = in.parts.relaunch_into_update] {
      relaunch(progress.get_untracked().bundle_path);
    };
  }
  std::function<void()> update_restart = in.update.restart;
  main_column->add(version_banner_slot(s, std::move(in.update)));
  // The notices that stay until closed, above the page; the passing toasts have the command
  // bar's slot (below).
  if (!in.toasts.is_alive()) in.toasts = reactive::create_signal(std::vector<toast::ToastEntry>{});
  QWidget* strip = notices::notice_strip(in.toasts, in.toast_action);
  main_column->add(strip);
  // Tab reaches a notice right after the command bar's buttons, as the eye finds it, not after
  // every row of the sidebar.
  toolkit::read_after(strip, bar);
  auto* pages = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(pages, [] {
    StyleRecord st = app::theme::window_background_style();
    st.flex_grow = 1;
    st.min_width = Length::px(0);
    st.min_height = Length::px(0);
    return st;
  });
  pages->add(page_area(window::page_host_inputs(s), in.pages));
  main_column->add(pages);

  auto* status = new toolkit::View(toolkit::Axis::Column);
  status->setObjectName(QStringLiteral("status-bar"));
  toolkit::bind(status, [] {
    StyleRecord st;
    st.flex_shrink = 0;
    st.width = Length::percent(100);
    st.background = app::theme::color(T::BgSidebar);
    return st;
  });
  const auto save_status = reactive::create_signal(status::SaveStatus{});
  status->add(notices::status_bar(
      [s, save_status, update_restart] {
        notices::StatusAreaInputs st;
        st.sync_text = status::sync_label(
            s.flows.syncing.get(),
            window::last_sync_label_on(s.status.last_sync_at.get(), s.status.last_sync_label.get(),
                                       ui_context::watched_today()));
        st.log_open = s.status.activity_log_open;
        st.tick = s.history.tick;
        st.demo = s.portfolio.demo.get();
        st.fx = s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snap) {
          return status::fx_status(snap.currencies_in_use, snap.fx_coverage, snap.base_currency,
                                   s.status.prices_refreshing.get());
        });
        st.today = ui_context::today();
        st.current_view = s.nav.current_view;
        st.settings_section = s.nav.settings_section;
        st.save_status = save_status;
        st.release = s.flows.release_details.get();
        st.update = s.flows.update_progress.get();
        st.offline = s.status.network_state.get() == window::kNetworkOffline;
        // The row has its own demo badge and notices; the link's progress and failure are new here.
        st.connect_label =
            app::status::connect_progress_label(s.flows.link_error.get(), s.flows.linking.get(),
                                                s.flows.link_status.get().value_or(std::string()),
                                                std::nullopt, false, s.portfolio.demo_loading.get(), false);
        st.review_entry = s.flows.import_summary.with([](const std::optional<state::ImportSummary>& last) {
          return last ? last->activity_sequence : 0;
        });
        st.open_review = [nav = s.nav, flag = s.flows.show_last_import] {
          window::open_about_or_review(nav, flag, true);
        };
        st.update_action = [s, restart = update_restart] {
          shell::update_link_click(s.status.update_flow_state.get_untracked(), s.nav, restart);
        };
        return st;
      },
      [activity = s.status.activity] { return activity.get(); }));
  main_column->add(status);
  body->add(main_column);
  root->add(body);

  // The layers, lowest first.
  if (!in.drawers.holding_history && in.parts.holding_history)
    in.drawers.holding_history = [s, history = in.parts.holding_history](bool snapshot_mode) {
      return history(s, snapshot_mode, false, {});
    };
  f.drawers = install_drawers(window, s, std::move(in.drawers));
  if (in.parts.positions_drawer) f.positions_drawer = in.parts.positions_drawer(window, s);
  install_context_menu(window, s.overlays);
  f.modals = install_modal_frames(window, s, f.root_width, std::move(in.modals));
  install_hotkey_dialog(window, s.keys);
  if (in.parts.calendar_layer) in.parts.calendar_layer(window, s);
  // The passing toasts over the command bar's free room, which holds no control and keeps its
  // size whatever shows there: a toast covers nothing, on every page, nor a drawer's title
  // (the card takes the bar's left room then), and moves nothing; one with a long reason grows
  // over the page only while pointed at or focused. Tab reaches one right after the bar's
  // buttons; its key runs its action from anywhere.
  if (QWidget* slot = bar->findChild<QWidget*>(QStringLiteral("toast-slot"))) {
    notices::SlotRooms rooms;
    rooms.slot = slot;
    rooms.left = bar->findChild<QWidget*>(QStringLiteral("toast-slot-left"));
    for (QWidget* cover :
         {static_cast<QWidget*>(f.drawers.holdings), static_cast<QWidget*>(f.drawers.security),
          static_cast<QWidget*>(f.positions_drawer)})
      if (cover) rooms.covers.emplace_back(cover);
    toolkit::View* toasts =
        notices::toast_slot_layer(window, std::move(rooms), in.toasts, in.toast_action, window::kToastLayerZ);
    toolkit::read_after(toasts, bar);
  }
  s.shared->callbacks.pages.run_toast_action =
      std::make_shared<const std::function<bool()>>([entries = in.toasts, handler = in.toast_action] {
        return toast::run_front_action(entries, handler.get());
      });

  // The root's effects and bindings.
  new RootResize(root, f.root_width);
  window::install_sidebar_width_effect(f.root_width, s.nav.sidebar_visible);
  if (!in.fundamentals) {
    in.fundamentals = [shared = s.shared](const std::vector<std::string>& symbols) {
      if (const auto& request = shared->callbacks.reads.request_fundamentals; request && *request)
        (*request)(state::FundamentalsRequest{symbols});
    };
  }
  window::install_fundamentals_watch(s.nav.current_view, s.portfolio.holding_rows,
                                     std::move(in.fundamentals));
  window::install_security_open_watch(s.overlays.drawer_selection, std::move(in.security_open));
  window::install_drawer_leave_bindings(s);
  shell::install_capture_reset_effect(s.keys);
  root->lower();
  f.root = root;
  return f;
}

}  // namespace vek::app::ui::frame
