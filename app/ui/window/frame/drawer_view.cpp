/*
 * Builds the two side drawers and the click catcher that lies between them. install_drawers makes
 * each drawer as a slide_panel layer around a scroll area, and the targets in the overlay state
 * drive both the slide and the content. A present target opens its panel; once it is cleared, the
 * body goes on reading a remembered value, so the panel leaves with its content in place. Column
 * builders come from the caller's DrawerContents, with the placeholder columns standing in for
 * empty ones. The flags in the returned record are written by effects and style bindings set up
 * here.
 */
#include "app/ui/window/frame/drawer_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>
#include <memory>
#include <string>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::components::EventFlow;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;
using toolkit::label;

// Rows keep their own heights; what the box leaves stays below them.
void pack_top(toolkit::View* column) {
  // Call this after the last child is added, since the stretch takes the space below whatever is
  // already there. A view whose layout is not a box layout is left as it is.
  if (auto* rows = qobject_cast<QBoxLayout*>(column->layout())) rows->addStretch(1);
}

StyleRecord placeholder_card_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.min_height = app::theme::Length::px(120);
  s.padding = app::theme::Edges{14, 14, 14, 14};
  s.row_gap = 6;
  s.radius = 8;
  s.background = app::theme::color(T::BgPrimary);
  s.set_border(1, app::theme::color(T::BorderSubtle));
  return s;
}

toolkit::View* drawer_placeholder_card(const std::string& title) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, placeholder_card_style);
  card->add(label(title, app::theme::caption_heading_style));
  card->add(label("Shown here once the security page provides it.", app::theme::caption_secondary_style));
  pack_top(card);
  return card;
}

// The drawer's column: a heading, a line under it, the holding's own section when there is
// one, then the research placeholders.
toolkit::View* placeholder_column(toolkit::TextLabel* heading, toolkit::TextLabel* detail,
                                  QWidget* section = nullptr) {
  // A null section is skipped, as for the security drawer, and the placeholder cards then follow
  // the heading directly.
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, window::drawer_column_style);
  auto* head = new toolkit::View(toolkit::Axis::Column);
  head->add(heading);
  head->add(detail);
  column->add(head);
  if (section) column->add(section);
  column->add(drawer_placeholder_card("Price chart"));
  column->add(drawer_placeholder_card("Research"));
  pack_top(column);
  return column;
}

// The title is looked up once per build: the first row matching both account and security gives
// "ticker · account", and without a match the bare security id stays. The rows are read untracked,
// so a later change to them does not alter the heading until the column is built again.
QWidget* holdings_placeholder(const state::AppState& s, const window::HoldingTarget& target,
                              state::Signal<bool> held, std::function<QWidget*(bool)> history_of) {
  std::string title = target.second;
  s.portfolio.holding_rows.with_untracked([&](const std::vector<state::HoldingRow>& rows) {
    for (const state::HoldingRow& row : rows) {
      if (row.security_id == target.second && row.account_id == target.first) {
        title = row.ticker + " · " + row.account_label;
        break;
      }
    }
  });
  auto* detail = new toolkit::TextLabel;
  toolkit::bind(detail, app::theme::caption_secondary_style);
  // Follows the held signal, so the line changes in place when the position goes, without a
  // rebuild of the column.
  toolkit::bind_text(detail, [held] { return std::string(held.get() ? "Held position" : "No longer held"); });
  // A holding kept by dated snapshots shows their history; the lots take its place once
  // the security page provides them.
  auto* history = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(history, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  // Runs again when the portfolio snapshot or the drawer's target changes, as both are read
  // tracked here. The state and the builder are captured by value because this closure outlives
  // the call.
  toolkit::dyn_child(history, [s, history_of = std::move(history_of)] {
    const bool snapshot_mode = s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& p) {
      return window::drawer_target_listed(s.overlays.holdings_drawer_target.get(), p.holding_snapshots);
    });
    // Untracked, so signals the history builder reads do not become reasons to build the history
    // again.
    return reactive::untrack([&]() -> QWidget* { return history_of ? history_of(snapshot_mode) : nullptr; });
  });
  return placeholder_column(label(title, app::theme::subtitle_strong_text_style), detail, history);
}

QWidget* security_placeholder(state::Signal<std::optional<state::SecurityTarget>> target) {
  auto* heading = new toolkit::TextLabel;
  toolkit::bind(heading, app::theme::subtitle_strong_text_style);
  auto* detail = new toolkit::TextLabel;
  toolkit::bind(detail, app::theme::caption_secondary_style);
  // The last security shown stays while the drawer slides out.
  auto last = std::make_shared<state::SecurityTarget>();
  // A cleared target leaves the stored record alone: after "ABC" is shown and the target goes
  // empty, the text is still "ABC". Before any target has come, both labels are empty.
  toolkit::bind_text(heading, [target, last] {
    if (auto t = target.get()) *last = *t;
    return last->symbol;
  });
  toolkit::bind_text(detail, [target, last] {
    // Tracked just to rerun on a change; the name is taken from the record that the heading's
    // binding fills, which is why the heading is bound first.
    target.track();
    return last->name;
  });
  return placeholder_column(heading, detail);
}

// The panel's scroll area on the side-panel surface.
toolkit::View* scrolled_panel(QWidget* content) {
  auto* surface = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(surface, window::drawer_scroll_style);
  QScrollArea* area = toolkit::panel_scroll_area(content);
  surface->add(area);
  return surface;
}

// A slide panel whose style binding drives the slide and keeps the settled flag.
toolkit::View* slide_panel(QWidget* window, std::function<bool()> open, state::Signal<bool> settled,
                           bool follows_motion_switch) {
  // Shared between runs of the style binding, so the slide's progress carries over from one run to
  // the next.
  auto slide = std::make_shared<window::SlideState>();
  slide->follows_motion_switch = follows_motion_switch;
  toolkit::OverlaySpec spec;
  spec.z = window::kDrawerZ;
  return add_layer(
      window, toolkit::Axis::Column,
      [slide, open = std::move(open), settled] {
        const window::SlideFrame frame = window::drive_slide(*slide, open());
        // Read untracked, so the binding does not depend on the flag it writes, and written just
        // on a change. The signal belongs to the installer's scope and not to the layer, hence the
        // check that it is still alive.
        if (settled.is_alive() && settled.get_untracked() != frame.settled_open)
          settled.set(frame.settled_open);
        return window::slide_panel_style(slide->motion.progress, frame.visible);
      },
      std::move(spec));
}
}  // namespace

Drawers install_drawers(QWidget* window, const state::AppState& s, DrawerContents contents) {
  Drawers d;
  const auto& o = s.overlays;
  // Seeded from the current rows and target so the flag is right from the start; the effect
  // installed next keeps it up to date.
  d.held = reactive::create_signal(window::holding_is_held(s.portfolio.holding_rows.get_untracked(),
                                                           o.holdings_drawer_target.get_untracked()));
  window::install_held_flag_effect(d.held, o.holdings_drawer_target, s.portfolio.holding_rows);
  d.holdings_settled = reactive::create_signal(false);
  d.security_settled = reactive::create_signal(false);

  // The history builder is used by this default alone; a caller that supplies its own holdings
  // column has to show the history itself.
  if (!contents.holdings) {
    contents.holdings = [s, history_of = contents.holding_history](const window::HoldingTarget& t,
                                                                   state::Signal<bool> held) {
      return holdings_placeholder(s, t, held, history_of);
    };
  }
  if (!contents.security) contents.security = security_placeholder;

  // The holdings drawer: rebuilt for each new target, kept while it slides out.
  d.holdings = slide_panel(
      window, [t = o.holdings_drawer_target] { return t.get().has_value(); }, d.holdings_settled, true);
  d.holdings->setObjectName(QStringLiteral("holdings-drawer"));
  auto* holdings_body = new toolkit::View(toolkit::Axis::Column);
  auto last_target = d.holdings->scope().run([&] {
    auto last = reactive::create_signal(o.holdings_drawer_target.get_untracked());
    reactive::create_effect([t = o.holdings_drawer_target, last] {
      // Copies a target just when it is present and differs from the last one. Going from A to
      // empty and back to A keeps the same content, while A to B builds it anew.
      if (auto now = t.get(); now && now != last.get_untracked()) last.set(now);
    });
    return last;
  });
  toolkit::dyn_child(holdings_body, [last_target, held = d.held, build = contents.holdings]() -> QWidget* {
    const std::optional<window::HoldingTarget> target = last_target.get();
    // No holding has been targeted yet, so the body is a blank view.
    if (!target) return new toolkit::View;
    return reactive::untrack([&] { return build(*target, held); });
  });
  d.holdings->add(scrolled_panel(holdings_body));

  // The click catcher, then the security drawer above it.
  toolkit::OverlaySpec catcher_spec;
  catcher_spec.z = window::kSecurityDrawerCatcherZ;
  d.catcher = add_layer(
      window, toolkit::Axis::Row,
      [t = o.security_drawer_target] {
        return window::overlay_layer_style(window::OverlayLayer::DrawerCatcher, t.get().has_value());
      },
      std::move(catcher_spec));
  d.catcher->setObjectName(QStringLiteral("security-drawer-catcher"));
  // The capture copies the overlay state out of the reference, so the handler does not need the
  // caller's record to stay around.
  d.catcher->set_on_click([o] { return window::clear_selections_on_click(o); });

  d.security = slide_panel(
      window, [t = o.security_drawer_target] { return t.get().has_value(); }, d.security_settled, true);
  d.security->setObjectName(QStringLiteral("security-drawer"));
  auto* security_body = new toolkit::View(toolkit::Axis::Column);
  // Content is made again each time the drawer opens; it follows the target by itself and
  // stays while the drawer slides out.
  const auto openings = d.security->scope().run([&] {
    // Counts openings, with 0 meaning not opened yet. Open at install gives 1, closing leaves 1,
    // and opening again gives 2, which rebuilds the body. Moving from one security to another
    // while open leaves the count alone.
    auto count = reactive::create_signal<uint64_t>(o.security_drawer_target.get_untracked() ? 1 : 0);
    // Seeded to match the count, so the effect's first run does not count a drawer that was
    // already open a second time.
    auto was_open = std::make_shared<bool>(o.security_drawer_target.get_untracked().has_value());
    reactive::create_effect([t = o.security_drawer_target, count, was_open] {
      const bool now = t.get().has_value();
      if (now && !*was_open) count.set(count.get_untracked() + 1);
      *was_open = now;
    });
    return count;
  });
  toolkit::dyn_child(security_body,
                     [openings, target = o.security_drawer_target, build = contents.security]() -> QWidget* {
                       if (openings.get() == 0) return new toolkit::View;
                       // The builder gets the signal itself and not its value, so the content can
                       // follow a change of security without being rebuilt.
                       return reactive::untrack([&] { return build(target); });
                     });
  d.security->add(scrolled_panel(security_body));
  return d;
}

}  // namespace vek::app::ui::frame
