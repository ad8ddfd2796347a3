/*
 * Connects the dated positions editor to the window and hosts it in a sliding layer.
 * positions_drawer_state turns the application's signals into a DatedPositionsState, fills in its
 * callbacks and installs the effects that load the form and follow write notices. positions_drawer
 * then adds the layer, whose slide follows editing_account, and builds dated_positions_view for
 * the account in it. The slide also drives history_ready, which holds back the history until the
 * drawer is open. Both functions create effects or signals, so they have to run inside a reactive
 * scope.
 */
#include "app/ui/pages/accounts/positions_drawer_view.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/accounts/dated_positions_styles.h"
#include "app/logic/window/frame/drawers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/pages/accounts/dated_positions_view.h"
#include "app/ui/window/frame/layer.h"
#include "reactive/reactive.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;

std::shared_ptr<app::animation::Scheduler> scheduler() {
  const ui_context::UiContext* ctx = ui_context::current();
  // Without a current UI context there is no scheduler, and the form loader gets null.
  return ctx ? ctx->scheduler : nullptr;
}

std::string today_iso_date() { return core::format_date(ui_context::today()); }

// The latest close each security's recent series ends on.
std::map<std::string, core::Decimal> latest_prices(const state::PortfolioSnapshot& p) {
  std::map<std::string, core::Decimal> out;
  if (!p.sparklines) return out;
  for (const auto& [id, series] : *p.sparklines) {
    // A security with no points, or whose last value does not convert to a decimal, is left out of
    // the map, so a missing price stays distinct from a price of zero.
    if (series.empty()) continue;
    if (auto price = core::Decimal::from_double_shortest(series.back().value)) out.emplace(id, *price);
  }
  return out;
}

// Derives a signal from a rule. The first value is computed untracked, so the caller does not
// subscribe to what the rule reads; the effect then tracks those signals. A result equal to the
// present one is not set again, so a portfolio update that leaves the snapshots unchanged does not
// rebuild the history.
template <class T>
app::accounts::Signal<T> follow(std::function<T()> rule) {
  auto out = reactive::create_signal(reactive::untrack(rule));
  reactive::create_effect([out, rule = std::move(rule)] {
    T next = rule();
    if (out.is_alive() && !(out.get_untracked() == next)) out.set(std::move(next));
  });
  return out;
}

// The window's job that stores one snapshot's rows; empty without one.
app::accounts::SnapshotWriter snapshot_writer(const std::shared_ptr<state::SharedHandles>& shared) {
  const auto& job = shared->callbacks.jobs.accounts.save_positions_snapshot;
  if (!job || !*job) return {};
  // The account and date arguments are dropped, since the rows carry both themselves. The lambda
  // keeps its own copy of `job`.
  return [job](const std::string&, core::Date, const std::vector<data::repo::HoldingSnapshot>& rows,
               uint64_t ticket) { (*job)(rows, ticket); };
}
}  // namespace

app::accounts::DatedPositionsState positions_drawer_state(const state::AppState& s) {
  app::accounts::WindowSignals window;
  window.editing_account = s.flows.editing_account;
  window.accounts = s.portfolio.accounts;
  window.snapshots = follow<std::vector<data::repo::HoldingSnapshot>>([p = s.portfolio.portfolio_snapshot] {
    return p.with([](const state::PortfolioSnapshot& snap) { return snap.holding_snapshots; });
  });
  window.securities = follow<app::accounts::SecurityMap>(
      [securities = s.portfolio.securities, p = s.portfolio.portfolio_snapshot] {
        const auto prices = p.with([](const state::PortfolioSnapshot& snap) { return latest_prices(snap); });
        return securities.with([&](const std::vector<core::Security>& list) {
          return app::accounts::security_map(list, prices);
        });
      });
  window.currency = s.portfolio.base_currency;
  window.notices = s.flows.account_write_notices;
  app::accounts::DatedPositionsState state =
      app::accounts::make_dated_positions_state(window, today_iso_date());
  // Read once, when the state is made. A comma gives Comma and whatever else the system uses gives
  // Point.
  state.decimal_mark = QLocale::system().decimalPoint() == QStringLiteral(",")
                           ? app::accounts::DecimalMark::Comma
                           : app::accounts::DecimalMark::Point;

  state.today = [] { return ui_context::today(); };
  app::accounts::FormLoader loader;
  // The scope current at this call becomes the owner, which add_row falls back on when the loader
  // has set no row scope.
  loader.owner = reactive::Scope::current();
  loader.counter = std::make_shared<uint64_t>(0);
  loader.scheduler = scheduler();
  loader.today = today_iso_date;
  // Rows added by hand and rows made by the loader draw their ids from the one shared counter,
  // which keeps the ids in a single sequence.
  state.add_row = std::make_shared<const std::function<void()>>(
      [rows = state.rows, counter = loader.counter, scope = loader.row_scope, owner = loader.owner] {
        app::accounts::add_position_row(rows, *counter, scope->value_or(owner));
      });
  const std::shared_ptr<state::SharedHandles> shared = s.shared;
  // The writer is looked up at each save and not when the drawer is made, so a job installed later
  // is picked up.
  state.save = std::make_shared<const std::function<void()>>(
      [state, shared] { app::accounts::save_positions(state, snapshot_writer(shared)); });
  // The window's Quit, asked again once the save a quit waited for is stored.
  state.quit = std::make_shared<const std::function<void()>>([shared] {
    if (const auto& act = shared->callbacks.pages.window_action; act && *act)
      (*act)(state::WindowAction::Quit);
  });
  state.remove_snapshot = std::make_shared<
      const std::function<void(const std::string&, const std::string&, core::Date, uint64_t)>>(
      [shared](const std::string& account, const std::string& security, core::Date as_of, uint64_t ticket) {
        if (const auto& job = shared->callbacks.jobs.accounts.delete_dated_position; job && *job)
          (*job)(core::AccountId(account), core::SecurityId(security), as_of, ticket);
      });
  app::accounts::follow_positions_request(s.flows.positions_request, s.portfolio.accounts,
                                          s.flows.editing_account);
  // Installed after the callbacks and the loader are filled in, so these three receive a complete
  // state.
  app::accounts::install_form_loader(state, loader);
  app::accounts::follow_write_notices(state);
  app::accounts::clear_refusal_on_edit(state);
  return state;
}

PositionsDrawer positions_drawer(QWidget* window, const state::AppState& s) {
  PositionsDrawer d;
  d.state = positions_drawer_state(s);
  // Shared because the style rule runs again for later frames and needs the progress left by the
  // run before.
  auto slide = std::make_shared<window::SlideState>();
  toolkit::OverlaySpec spec;
  spec.z = app::accounts::kPositionsDrawerZ;
  d.frame = ui::frame::add_layer(
      window, toolkit::Axis::Column,
      [slide, editing = d.state.editing_account, ready = d.state.history_ready] {
        const window::SlideFrame frame = window::drive_slide(*slide, editing.get().has_value());
        // Written just when it differs, and compared untracked, so this rule does not subscribe to
        // the signal it sets. Once the drawer starts to close, a false settled_open turns the
        // history back into its skeleton.
        if (ready.is_alive() && ready.get_untracked() != frame.settled_open) ready.set(frame.settled_open);
        return app::accounts::drawer_slide_style(slide->motion.progress, frame.visible);
      },
      std::move(spec));
  d.frame->setObjectName(QStringLiteral("positions-drawer"));
  // A quit with the editor open keeps what was typed in it, as a note's dialog does.
  toolkit::before_quit(d.frame, [state = d.state, shared = s.shared] {
    app::accounts::keep_positions_at_quit(state, snapshot_writer(shared));
  });
  // A quit asked in the window that would drop a refused entry waits: the form shows why at
  // the field, and that the quit was held.
  toolkit::hold_quit(d.frame, [state = d.state, shared = s.shared] {
    return app::accounts::positions_hold_quit(state, snapshot_writer(shared));
  });
  // The focus goes back to what had it as the editor opened (its row's "Update positions")
  // when the editor closes with the focus in it, rather than to nowhere: Tab goes on from there.
  toolkit::scope_of(d.frame).run([&] {
    reactive::create_effect([editing = d.state.editing_account, frame = QPointer<QWidget>(d.frame),
                             opener = std::make_shared<QPointer<QWidget>>(),
                             was_open = std::make_shared<bool>(false)] {
      const bool now = editing.get().has_value();
      // Switching straight from one account to another keeps this true on both sides, so the
      // opener remembered from the first opening is kept.
      if (now == *was_open) return;
      *was_open = now;
      QWidget* focused = QApplication::focusWidget();
      const bool inside = focused && frame && frame->isAncestorOf(focused);
      if (now) {
        *opener = inside ? nullptr : focused;
        return;
      }
      QWidget* back = std::exchange(*opener, nullptr);
      // Focus that has moved to a widget outside the drawer is left there. The remembered opener
      // may have been destroyed or hidden meanwhile, so it is used only if it still exists and is
      // visible.
      if ((!focused || inside) && back && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
    });
  });
  toolkit::dyn_child(d.frame, [state = d.state]() -> QWidget* {
    // A change of account builds the editor anew; a closed drawer holds an empty view.
    const std::optional<std::string> account = state.editing_account.get();
    return reactive::untrack([&]() -> QWidget* {
      if (!account) return new toolkit::View;
      return dated_positions_view(*account, state);
    });
  });
  return d;
}

}  // namespace vek::app::ui::accounts
