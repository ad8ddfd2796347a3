/*
 * Builds three gallery pages that show the filter bar, the tab bar and the month calendar in fixed
 * states. Each sheet function makes its sections, fills them with real components under captions
 * and adds them to the page it was given. What the filter and tab bars show comes from signals
 * created here and preset to the wanted state, while the callbacks handed to the components change
 * nothing. Popover contents are put in ordinary cards, so they take up room in the layout beside
 * the chip or button they belong to.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/filter_bar.h"
#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/tabs.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/month_calendar.h"
#include "app/ui/kit/components/tabs.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace filter_tabs_parts {

namespace lc = app::components;
namespace c = ui::components;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// A box exactly `width` wide, outlined so the room the bar gets shows.
toolkit::View* width_frame(double width) {
  auto* frame = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(frame, [width] {
    StyleRecord s;
    s.width = app::theme::Length::px(width);
    s.set_padding(6, 6);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
  return frame;
}

// A popover card drawn where the page lays it out, not floating.
toolkit::View* still_card(double min_width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [min_width] {
    StyleRecord s = lc::popover_box_style({}, min_width);
    // Only the placement of the shared popover style is undone, so this has to follow the call
    // that fills the style in. The rest of the look stays that of a real popover.
    s.position.reset();
    s.inset = {};
    return s;
  });
  return card;
}

toolkit::View* column(double gap) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  // This style holds a gap and an alignment but no theme colour, so it is set once as a plain
  // layer, where the frame and the card above compute theirs in a bound function.
  StyleRecord s;
  s.row_gap = gap;
  s.align_items = app::theme::AlignItems::Start;
  col->set_layer(0, s);
  return col;
}

// The holdings page's filters, with the account filter and the value range set.
struct HoldingsFilters {
  reactive::Signal<std::vector<std::string>> accounts =
      reactive::create_signal(std::vector<std::string>{"ira", "roth"});
  reactive::Signal<std::string> type = reactive::create_signal(std::string("all"));
  reactive::Signal<std::string> query = reactive::create_signal(std::string());
  reactive::Signal<std::string> min = reactive::create_signal(std::string("100"));
  reactive::Signal<std::string> max = reactive::create_signal(std::string("500"));
  reactive::Signal<size_t> side = reactive::create_signal<size_t>(0);

  // The order counts: search is at index 0, accounts 1, type 2, the divider 3, the range 4 and the
  // side 5. filter_bar_sheet takes the range chip as items[4], so an item put in before the range
  // moves that index.
  std::vector<c::FilterItem> items() const {
    std::vector<c::FilterItem> out;
    out.push_back(lc::SearchItem{query, 180, "Search holdings", std::nullopt});
    out.push_back(lc::MultiSelectItem{
        accounts,
        0,
        "Account",
        {},
        {{"brk", "Brokerage"}, {"ira", "IRA"}, {"roth", "Roth IRA"}, {"hsa", "HSA"}, {"cash", "Cash"}}});
    out.push_back(
        lc::ChoiceItem{type, 0, "Type", {}, {{"all", "All types"}, {"stock", "Stocks"}, {"etf", "ETFs"}}});
    out.push_back(lc::DividerItem{});
    out.push_back(lc::RangeItem{"P", std::nullopt, min, max, "Value", {}});
    out.push_back(lc::SegmentedItem{side, "Side", {"Both", "Long", "Short"}});
    return out;
  }
};

c::FilterAction action(const char* text, bool overflow) {
  // The text is captured as a pointer, so the characters must outlive every later call of this
  // builder; the string literals from transactions_actions() do. Each call makes a new widget: a
  // plain text row for the menu, a small button for the bar.
  return {[text](bool in_menu) -> QWidget* {
            if (in_menu) {
              auto* row = new toolkit::TextLabel(QString::fromUtf8(text));
              toolkit::bind(row, [] { return app::theme::body_primary_style(); });
              return row;
            }
            c::ButtonSpec spec;
            spec.label = std::string(text);
            spec.on_click = std::make_shared<const std::function<void()>>([] {});
            spec.variant = c::ButtonVariant::Secondary;
            spec.size = c::ButtonSize::Small;
            return c::button(std::move(spec));
          },
          overflow};
}

std::vector<c::FilterAction> transactions_actions() {
  // The second and third actions are the ones allowed to collapse. filter_bar_sheet draws its menu
  // from actions[1] and actions[2], so the order and the flags here have to change together with
  // those indexes.
  return {action("Export CSV", false), action("Columns", true), action("Save view", true)};
}

c::FilterBarView* holdings_bar(const std::shared_ptr<HoldingsFilters>& filters) {
  // The lambda holds its own share of the filters, which keeps them alive after filter_bar_sheet
  // has returned, for as long as the bar keeps the function.
  return c::filter_bar(c::FilterItems{[filters] { return filters->items(); }}, transactions_actions());
}

}  // namespace filter_tabs_parts
}  // namespace

void filter_bar_sheet(toolkit::View& page) {
  using namespace filter_tabs_parts;
  auto filters = std::make_shared<HoldingsFilters>();

  auto* widths =
      section(QStringLiteral("Filter bar by width: chips, the \"Filters\" button, the three-dot menu"));
  // The three bars read the same signals, so the width is the only thing that differs between
  // them. QString::number writes 900.0 as "900", which makes the caption "900 px".
  for (double w : {900.0, 700.0, 500.0}) {
    auto* frame = width_frame(w);
    frame->add(holdings_bar(filters));
    widths->add(captioned(QString::number(w) + QStringLiteral(" px"), frame));
  }
  page.add(widths);

  auto* open = section(QStringLiteral("Popovers drawn open"));
  auto* row = flow(30, 14, app::theme::AlignItems::Start);
  const std::vector<c::FilterItem> items = filters->items();

  auto* compact = column(4);
  // The two active filters are the accounts, with "ira" and "roth" chosen, and the range from 100
  // to 500. The search is empty, the type is "all" and the side is at index 0, "Both".
  compact->add(c::compact_filter_button(items));
  auto* body = still_card(260);
  body->add(c::compact_popover_body(items));
  compact->add(body);
  row->add(captioned(QStringLiteral("compact \"Filters\" popover, two filters active"), compact));

  auto* range = column(4);
  range->add(c::filter_chip(items[4]));
  auto* inputs = still_card(220);
  // The same range as items[4], written out again over the same two signals, so the chip above and
  // these inputs show the same bounds.
  inputs->add(c::min_max_inputs(lc::RangeItem{"P", std::nullopt, filters->min, filters->max, "Value", {}}));
  range->add(inputs);
  row->add(captioned(QStringLiteral("range chip set to 100 and 500, prefix P"), range));

  auto* more = column(4);
  const std::vector<c::FilterAction> actions = transactions_actions();
  more->add(c::actions_with_overflow(actions, true));
  auto* menu = still_card(200);
  menu->add(c::overflow_menu_list({actions[1], actions[2]}));
  more->add(menu);
  row->add(captioned(QStringLiteral("three-dot menu with the collapsible actions"), more));

  auto* pieces = column(10);
  // The spaces around the number show how the chip words a bound that was typed with blanks.
  auto only_min = reactive::create_signal(std::string(" 100 "));
  // One empty signal fills four places: the upper bound of the first range, both bounds of the
  // second and the maximum of the third. Text set in it would appear in all of them.
  auto blank = reactive::create_signal(std::string());
  pieces->add(captioned(QStringLiteral("range chip, lower bound only"),
                        c::filter_chip(lc::RangeItem{"P", std::nullopt, only_min, blank, "Value", {}})));
  pieces->add(captioned(
      QStringLiteral("range without prefix, suffix %"),
      c::min_max_inputs(lc::RangeItem{std::nullopt, std::string("%"), blank, blank, "Weight", {}})));
  auto lettered = reactive::create_signal(std::string("abc"));
  auto* refused = still_card(220);
  refused->add(c::min_max_inputs(lc::RangeItem{
      std::nullopt, std::string("%"), lettered, blank, "Weight", [](std::string_view text) {
        // A returned message refuses the text and an empty optional accepts it. "abc" in the
        // minimum gets the message, while the blank maximum gets none, so one field of the pair is
        // refused.
        return text == "abc"
                   ? std::optional<std::string>("it is not a number; type a percent such as 5 or 12.5")
                   : std::nullopt;
      }}));
  pieces->add(captioned(QStringLiteral("range with a refused minimum"), refused));
  row->add(pieces);
  open->add(row);
  page.add(open);
}

namespace {
namespace filter_tabs_parts {

// The ids, not the labels, are what the sheets name as the active tab and the tab being renamed.
const std::vector<lc::TabItem> kWorkspaces = {
    {"w1", "Main"}, {"w2", "Macro watch"}, {"w3", "Income"}, {"w4", "Semis"}};

toolkit::View* bar(lc::TabList list, lc::TabFlags flags, std::optional<size_t> from = std::nullopt,
                   std::optional<size_t> over = std::nullopt, std::string rename_text = {}) {
  c::TabBarOptions options;
  options.callbacks.on_select = [](const std::string&) {};
  options.callbacks.on_close = [](const std::string&) {};
  options.callbacks.on_rename = [](const std::string&, const std::string&) { return true; };
  options.callbacks.on_add = [] {};
  options.callbacks.on_reorder = [](size_t, size_t) {};
  // The editing id is read here, before the list is moved into tab_bar below. The two drag
  // positions stay empty unless the caller passes them.
  options.signals = {reactive::create_signal(list.editing_id),
                     reactive::create_signal(std::move(rename_text)), reactive::create_signal(from),
                     reactive::create_signal(over)};
  // TabRegistry is itself a shared pointer type, hence its element_type here. Each bar gets a
  // registry of its own, since several bars on the page show the same ids.
  options.registry = std::make_shared<c::TabRegistry::element_type>();
  options.flags = flags;
  options.show_add = true;
  auto* frame = width_frame(620);
  frame->add(c::tab_bar(std::move(options), std::move(list)));
  return frame;
}

}  // namespace filter_tabs_parts
}  // namespace

void tabs_sheet(toolkit::View& page) {
  using namespace filter_tabs_parts;
  lc::TabFlags underline;
  underline.closable = true;
  underline.keep_one = true;
  underline.renamable = true;
  underline.reorderable = true;
  // A copy taken after the four flags above are set, so the filled look can also close, rename and
  // reorder tabs.
  lc::TabFlags filled = underline;
  filled.filled = true;
  filled.no_shrink = true;

  auto* looks = section(QStringLiteral("Tab bar"));
  looks->add(captioned(QStringLiteral("underline look, second tab active"),
                       bar({kWorkspaces, "w2", {}}, underline)));
  looks->add(
      captioned(QStringLiteral("filled look, first tab active"), bar({kWorkspaces, "w1", {}}, filled)));
  looks->add(
      captioned(QStringLiteral("renaming the third tab"),
                bar({kWorkspaces, "w1", "w3"}, underline, std::nullopt, std::nullopt, "Dividend income")));
  // The positions count from zero: 0 is "Main", the tab being dragged, and 2 is "Income", the tab
  // it is over.
  looks->add(captioned(QStringLiteral("dragging the first tab over the third"),
                       bar({kWorkspaces, "w1", {}}, underline, 0, 2)));
  // The flags still say closable; it is keep_one together with a list of one tab that takes the
  // close button away.
  looks->add(captioned(QStringLiteral("keep one: a single tab has no close button"),
                       bar({{kWorkspaces[0]}, "w1", {}}, underline)));
  page.add(looks);
}

void calendar_sheet(toolkit::View& page) {
  using namespace std::chrono;
  namespace c = ui::components;
  auto* months = section(QStringLiteral("Month calendar"));
  auto* row = flow(36, 14, app::theme::AlignItems::Start);
  struct Shown {
    const char* caption;
    c::Date month;
    c::Date selected;
  };
  // The months differ in shape. In weeks that start on Monday, February 2021 fills exactly four
  // rows, as its 28 days begin on a Monday, while 1 June 2025 is a Sunday and ends its row. The
  // last case selects a day outside the month shown.
  const Shown shown[] = {
      {"September 2025, 17th selected", year{2025} / September / day{17}, year{2025} / September / day{17}},
      {"June 2025, the 1st selected", year{2025} / June / day{1}, year{2025} / June / day{1}},
      {"February 2021, 14th selected", year{2021} / February / day{14}, year{2021} / February / day{14}},
      {"June 2025, 31 May selected", year{2025} / June / day{1}, year{2025} / May / day{31}},
  };
  for (const Shown& s : shown) {
    row->add(captioned(QString::fromUtf8(s.caption), c::month_calendar(s.month, s.selected, [](c::Date) {})));
  }
  months->add(row);
  page.add(months);
}

}  // namespace vek::app::ui::gallery
