/*
 * Builds the card that lists the portfolio's positions, ranked page by page or grouped by account,
 * with its subtitle and header controls. holdings_widget keeps two signals, a key derived from the
 * positions and the grouping flag, and has holdings_widget_body build the body anew when either
 * changes. That function reads the snapshot once without subscribing and picks the empty note, the
 * ranked list or the account sections. The ranked list builds one page of rows at a time, while
 * the sections share one flat list of lines whose widgets are built as they come into view. The
 * pill's menu sets the flag and so closes the circle.
 */
#include "app/ui/pages/overview_grid/holdings_widget_view.h"

#include <limits>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/handlers.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

// The currency of the snapshot the rows were read from.
core::Currency base_currency(const state::AppState& s) {
  // Read untracked, so building a row does not tie whatever is being built to the whole snapshot.
  return s.portfolio.portfolio_snapshot.with_untracked(
      [](const state::PortfolioSnapshot& p) { return p.base_currency; });
}

QWidget* empty_holdings_body() {
  auto* b = box(toolkit::Axis::Column, logic::full_width_box_style);
  b->setObjectName(QStringLiteral("overview-holdings-empty"));
  b->add(widget_empty_label(std::string(logic::kNoHoldings)));
  return b;
}

// "Today" and "Total" over the rows' two percents, `gutter` short of the right edge: the
// room a scroll bar beside the rows takes from them.
QWidget* mover_headings(std::optional<reactive::Signal<double>> gutter = std::nullopt) {
  // Without a gutter the headings run to the right edge. try_get covers a signal that has already
  // ended, and 0 then stands in for its value.
  auto* line = box(toolkit::Axis::Row, [gutter] {
    return logic::mover_heading_row_style(gutter ? gutter->try_get().value_or(0) : 0);
  });
  // Makes one right-aligned heading of the width its record gives. The text and the tooltip are
  // copied into strings, because the tooltip's closure is called later, when the tip is to be
  // shown.
  const auto heading = [&](const logic::MoverHeading& h, const char* name) {
    auto* l = label(std::string(h.text), [width = h.width] { return logic::mover_heading_style(width); });
    l->setObjectName(QString::fromLatin1(name));
    l->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
    new toolkit::TooltipController(l, [tip = std::string(h.tooltip)]() -> QWidget* {
      return components::tooltip_text(toolkit::text_of(tip));
    });
    line->add(l);
  };
  // Added in the order in which mover_row passes the two percents, day change before total return,
  // so that each heading stands over its own column.
  heading(logic::kDayChangeHeading, "overview-holdings-heading-day");
  heading(logic::kTotalReturnHeading, "overview-holdings-heading-total");
  return line;
}

// Keeps `gutter` at the width the rows' scroll bar takes while it shows.
class ScrollBarGutter final : public QObject {
 public:
  // Watches the viewport and not the area: when the bar appears or goes, the viewport changes its
  // width while the area keeps its own.
  ScrollBarGutter(QAbstractScrollArea* area, reactive::Signal<double> gutter)
      : QObject(area), area_(area), gutter_(gutter) {
    area->viewport()->installEventFilter(this);
  }

 protected:
  // QRect::right() is left + width - 1, hence the extra 1. In an area 300 wide, a viewport
  // covering x 0 to 287 gives 300 - 287 - 1 = 12, and one reaching 299 gives 0. Negative results,
  // possible while the two sizes are out of step, become 0. try_set tolerates a signal that ended
  // before the widget did.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // What lies right of the rows' viewport: the bar while it shows, nothing otherwise.
    if (event->type() == QEvent::Resize)
      gutter_.try_set(
          std::max(0.0, static_cast<double>(area_->width() - area_->viewport()->geometry().right() - 1)));
    return QObject::eventFilter(watched, event);
  }

 private:
  // A plain pointer is enough, as the area is this object's parent and deletes it.
  QAbstractScrollArea* area_;
  reactive::Signal<double> gutter_;
};

// The rows page by page, as many to a page as the list's height holds under the headings.
QWidget* ranked_list(const state::AppState& s, std::vector<logic::HoldingsWidgetRow> rows, double height) {
  // The headings stay put above the pages, so their height is taken off first and the rest goes to
  // the paged list, never less than 0. If they took 20 of a height of 200, the pages would get
  // 180.
  auto* list = box(toolkit::Axis::Column, logic::keyed_body_style);
  list->setObjectName(QStringLiteral("overview-holdings-list"));
  list->add(mover_headings());
  list->add(paged_list<logic::HoldingsWidgetRow, state::AppState>(
      std::move(rows), s, std::max(height - logic::kMoverHeadingHeight, 0.0),
      [](const std::vector<logic::HoldingsWidgetRow>& all, const state::AppState& st, size_t n, uint32_t page,
         uint32_t page_size, uint32_t row_height) -> QWidget* {
        // page_rows turns the page number into a range of indexes, and holdings_page builds just
        // those rows at the height the paged list worked out.
        return holdings_page(st, all, logic::page_rows(n, page, page_size), row_height);
      }));
  return list;
}

// One line of the by-account list, as tall as every other.
QWidget* account_line(const state::AppState& s, const std::vector<logic::HoldingGroup>& groups,
                      const logic::HoldingsLine& line) {
  // The height has to be the same kAccountLineHeight that account_sections gives the scrolling
  // body, which places lines by that one height. A taller header or row would not fit its slot.
  auto* cell = box(toolkit::Axis::Column, [] {
    StyleRecord st = logic::fixed_height_style(logic::kAccountLineHeight);
    st.width = app::theme::Length::percent(100);
    st.justify_content = app::theme::JustifyContent::Center;
    return st;
  });
  // A line is a pair of indexes: group 1 with row 2 is the third position of the second account,
  // and group 1 without a row is that account's header. The indexes are used as they come, so the
  // lines must have been made from these same groups.
  const logic::HoldingGroup& g = groups[line.group];
  if (line.row)
    cell->add(mover_row(s, g.rows[*line.row]));
  else
    cell->add(account_group_header(g.label, g.colour, g.rows.size(), g.total, base_currency(s)));
  return cell;
}

// Every section's header and rows in one scrolling list that builds only the lines in view.
QWidget* account_sections(const state::AppState& s, std::vector<logic::HoldingGroup> groups) {
  namespace t = app::components::table;
  // Flattens the groups into one list of equally high lines and lets the virtual rows ask for the
  // widget of a line by its index.
  auto* host = box(toolkit::Axis::Column, logic::holdings_scroll_style);
  host->setObjectName(QStringLiteral("overview-holdings-groups"));
  // The signals and the effect below are created in the host's scope, so they end when the body is
  // replaced.
  host->scope().run([&] {
    const auto gutter = reactive::create_signal(0.0);
    host->add(mover_headings(gutter));
    // Shared, because the effect builds lines long after this function has returned, and constant,
    // because the lines hold only indexes into it.
    auto shared = std::make_shared<const std::vector<logic::HoldingGroup>>(std::move(groups));
    std::vector<t::DisplayRow<logic::HoldingsLine>> lines;
    for (const logic::HoldingsLine& line : logic::account_lines(*shared))
      lines.emplace_back(t::Data<logic::HoldingsLine>{line});
    // Set once and not changed afterwards: new positions reach the card as a whole new body, not
    // as an update to this list.
    const auto list = reactive::create_signal(t::share_list(std::move(lines)));
    const t::ViewportSignals viewport = t::make_viewport(0);
    auto* body = components::table::viewport_rows(logic::kAccountLineHeight, viewport);
    body->setObjectName(QStringLiteral("overview-holdings-account-lines"));
    host->add(body);
    // Belongs to the body it watches, so no pointer to it is kept. It writes the signal the
    // headings above already read.
    new ScrollBarGutter(body, gutter);
    QPointer<components::table::VirtualRows> guard(body);
    t::LineKeying<logic::HoldingsLine> keying;
    // Gives the update a key for each line, by which lines can be told apart when the range in
    // view moves.
    keying.row_key = logic::account_line_key;
    t::body_effect<logic::HoldingsLine>(
        list, viewport, logic::kAccountLineHeight, keying,
        [guard, s, shared](const t::SharedList<t::DisplayRow<logic::HoldingsLine>>& shown,
                           const t::BodyUpdate& u) {
          // The effect can still run once after the rows' widget is deleted, and then has nothing
          // to update.
          if (!guard) return;
          // Builds a widget only for the indexes the update asks for. Every line was stored as
          // Data above, so std::get finds that alternative; it would throw on any other.
          guard->apply(u, [&](size_t at) {
            return account_line(s, *shared, std::get<t::Data<logic::HoldingsLine>>((*shown)[at]).row());
          });
        });
  });
  return host;
}
}  // namespace

toolkit::View* mover_row(const state::AppState& s, const logic::HoldingsWidgetRow& row) {
  // An unknown value goes on as NaN and not as 0, so it cannot be taken for a position worth
  // nothing.
  const double value = row.value_known ? row.value.to_double() : std::numeric_limits<double>::quiet_NaN();
  return security_row(s, {row.symbol, row.name, value, row.day_change, row.total_return, base_currency(s)});
}

toolkit::View* holdings_page(const state::AppState& s, const std::vector<logic::HoldingsWidgetRow>& rows,
                             logic::RowSlice slice, double row_height) {
  auto* page = box(toolkit::Axis::Column, logic::full_width_box_style);
  // Stops at the slice's end or the last row, whichever comes first: the slice [10, 15) over 12
  // rows builds rows 10 and 11, and a start past the end gives an empty page.
  for (size_t i = slice.start; i < slice.end && i < rows.size(); ++i) {
    // Each row sits in a cell of fixed height that may not shrink, so a page that runs short of
    // room does not squeeze its rows.
    auto* cell = box(toolkit::Axis::Column, [row_height] {
      StyleRecord st = logic::fixed_height_style(row_height);
      st.width = app::theme::Length::percent(100);
      st.justify_content = app::theme::JustifyContent::Center;
      st.flex_shrink = 0;
      return st;
    });
    toolkit::View* row = mover_row(s, rows[i]);
    // One stop for Tab, its rows walked by the arrows.
    toolkit::walk_group_by_arrows(row, page);
    cell->add(row);
    page->add(cell);
  }
  return page;
}

// Everything but the mask on the total is fixed when the header is built, as changed positions
// bring new headers.
toolkit::View* account_group_header(const std::string& name, core::theme::Color colour, size_t count,
                                    const core::Decimal& total, core::Currency currency) {
  auto* row = box(toolkit::Axis::Row, logic::note_row_style);
  row->setObjectName(QStringLiteral("overview-holdings-group-header"));
  row->add(components::color_dot([colour] { return colour; }, 7));
  auto* title = label(name, logic::label_10_5_strong_secondary_style);
  // Held to one line, because the header has to fit the fixed line height of the list.
  title->set_max_lines(1);
  row->add(title);
  row->add(label(std::to_string(count), logic::mono_pill_style));
  // Takes the free width and so pushes the total to the right edge.
  row->add(box(toolkit::Axis::Row, logic::filler_style));
  auto* sum = label("", logic::mono_10_5_secondary_style);
  sum->setObjectName(QStringLiteral("overview-holdings-group-total"));
  // The amount is formatted once, here, and the binding is left with the masking alone.
  toolkit::bind_text(
      sum, [text = logic::format_amount(total, currency)] { return visibility::mask_amount(text); });
  row->add(sum);
  return row;
}

namespace {

// The grouping pill opens a menu of the two arrangements.
void attach_grouping_dropdown(toolkit::View* pill, reactive::Signal<bool> by_account) {
  namespace components = ui::components;
  // Two separate flags: open says that the pill wants its menu, while track.open holds the id of a
  // popover that is really there. The effects below keep the two in step.
  const auto [open, track] = pill->scope().run([] {
    return std::pair{reactive::create_signal(false),
                     app::components::AnchorTrack{reactive::create_signal(app::components::PopoverPoint{}),
                                                  reactive::create_signal(app::components::PopoverSize{}),
                                                  reactive::create_signal(std::optional<uint64_t>())}};
  });
  QPointer<toolkit::View> guard(pill);
  QPointer<components::AnchorWatch> watch(new components::AnchorWatch(pill, track));
  pill->set_on_click([open] { return logic::dropdown_open_on_click(open); });
  pill->scope().run([&] {
    // While the flag is set the menu hangs under the pill; the menu gone, however it
    // closed, the flag drops, so the next click opens it again.
    reactive::create_effect([open, track, guard, watch, by_account] {
      if (!open.get()) return;
      reactive::untrack([&] {
        // toggle_anchored_popover would close a menu that is already open, so a second run with
        // the flag still set must stop here.
        if (!guard || track.open.get_untracked()) return;
        components::AnchoredPopoverSpec spec;
        spec.width = 150;
        spec.content = [by_account](std::function<void()> close) -> QWidget* {
          // The content is made on opening, so the tick is put on the arrangement in force at that
          // moment. Nothing is tracked, as the menu does not outlast the choice.
          return components::check_menu_rows(
              logic::grouping_options(), logic::grouping_value(by_account.get_untracked()),
              [by_account](const std::string& value) {
                // The flag is read by the card's body and by the pill's text and glyph, so a
                // choice here is enough to change all three.
                by_account.try_set(logic::grouping_is_by_account(value));
              },
              std::move(close));
        };
        // Drops the wish together with the menu. try_set, because the popover can outlive the pill
        // and its signals.
        spec.on_close = [open] { open.try_set(false); };
        // The anchor's watch is brought up to date before the popover is placed, and is told of
        // the opening only when track.open shows that one took place.
        if (watch) watch->follow();
        components::toggle_anchored_popover(guard, track.open, std::move(spec));
        if (watch && track.open.get_untracked()) watch->opened();
      });
    });
    // Catches closings that do not come through on_close. Its first run finds no popover and sets
    // a flag that is false already.
    reactive::create_effect([open, track] {
      if (!track.open.get()) reactive::untrack([&] { open.try_set(false); });
    });
  });
}

}  // namespace

// Positions are tested for emptiness first, so neither arrangement is built without rows. Only the
// ranked list needs the height, to work out its pages; the sections scroll instead.
QWidget* holdings_widget_body(const state::AppState& s, const std::string& mode, double height,
                              bool by_account) {
  return s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& p) -> QWidget* {
    if (p.positions.empty()) return empty_holdings_body();
    if (by_account) return account_sections(s, logic::holdings_by_account(p.positions, mode));
    return ranked_list(s, logic::ranked_holdings(p.positions, mode), height);
  });
}

WidgetBody holdings_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  // A card whose options hold no mode falls back to "movers". The mode is read once, so a changed
  // option needs the card to be built again.
  const std::string mode = logic::widget_option_text(pref.options, "mode", "movers");
  const double height = logic::body_height(pref.size);
  // Not stored anywhere, so a newly built card starts out ranked.
  auto by_account = reactive::create_signal(false);

  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-holdings-body"));
  auto key = reactive::create_signal<uint64_t>(0);
  // The body follows this key and not the snapshot itself, so holdings_rows_key decides which
  // changes of the positions count.
  toolkit::derive<uint64_t>(body, key, [snapshot = s.portfolio.portfolio_snapshot] {
    return snapshot.with(
        [](const state::PortfolioSnapshot& p) { return logic::holdings_rows_key(p.positions); });
  });
  // The key and the grouping flag are the two things that rebuild the body. Building runs
  // untracked, as otherwise a signal read for a single row would become a reason to replace the
  // whole list.
  toolkit::dyn_child(body, [s, mode, height, key, by_account]() -> QWidget* {
    key.track();
    const bool grouped = by_account.get();
    return reactive::untrack([&] { return holdings_widget_body(s, mode, height, grouped); });
  });

  auto* controls = box(toolkit::Axis::Row, logic::holdings_controls_style);
  controls->setObjectName(QStringLiteral("overview-holdings-controls"));
  controls->setProperty(kNoDragProperty, true);
  auto* pill = box(toolkit::Axis::Row, logic::option_chip_style);
  pill->setObjectName(QStringLiteral("overview-holdings-grouping"));
  auto* pill_text = label("", logic::grouping_pill_text_style);
  // The flag is created outside the pill's own scope and may end before it, so it is read with
  // try_get and taken as false when gone.
  toolkit::bind_text(pill_text, [by_account] {
    return std::string(logic::grouping_label_text(by_account.try_get().value_or(false)));
  });
  auto* glyph = label("", logic::grouping_pill_glyph_style);
  toolkit::bind_text(glyph, [by_account] {
    return std::string(logic::grouping_glyph(by_account.try_get().value_or(false)));
  });
  pill->add(pill_text);
  pill->add(glyph);
  attach_grouping_dropdown(pill, by_account);
  controls->add(pill);
  const std::string shortcut = logic::holdings_shortcut_text();
  auto* hint = label(shortcut, logic::mono_link_10_style);
  hint->setObjectName(QStringLiteral("overview-holdings-shortcut"));
  hint->set_on_click([s] {
    s.nav.current_view.try_set(state::View::Holdings);
    return toolkit::EventFlow::Stop;
  });
  controls->add(hint);
  // An empty text means there is no shortcut to show. The label is still made and added, so the
  // controls have the same parts either way.
  if (shortcut.empty()) hint->hide();

  return {std::nullopt, [mode] { return std::string(logic::holdings_subtitle(mode)); }, controls, body};
}

}  // namespace vek::app::ui::overview_grid
