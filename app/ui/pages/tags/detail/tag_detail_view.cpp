/*
 * Builds the tag page: a header and a body in one scrolling column, each a host whose child is
 * replaced when its input changes. A revision signal tells a memo to read the state again, and the
 * body is rebuilt only if the memo's value differs. Signals that must outlive a body are created
 * in the page's root scope and passed down. Cards are described as specs whose builders run later,
 * so the builders own copies of what they use. Reads outside `reactive::untrack` cause rebuilds
 * and reads inside it do not, so moving a read across that line changes when the page refreshes.
 */
#include "app/ui/pages/tags/detail/tag_detail_view.h"

#include <QEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/detail/detail_styles.h"
#include "app/logic/pages/tags/detail/page_model.h"
#include "app/logic/pages/tags/detail/transactions.h"
#include "app/logic/pages/tags/handlers.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/pages/tags/modules/price_chart.h"
#include "app/logic/pages/tags/tags_page.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/modules/module_stack.h"
#include "app/logic/window/security/recent_transactions.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/tags/modules/detail_modules_view.h"
#include "app/ui/pages/tags/modules/members_table_view.h"
#include "app/ui/pages/tags/modules/peer_comparison_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/modules/module_stack_view.h"
#include "app/ui/window/security/recent_transactions_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/tag_colors.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
using core::theme::ThemeToken;
using toolkit::Axis;
using toolkit::View;
using ModuleSpec = ui::modules::ModuleSpec;

// What the cards keep across rebuilds of the body: the members table's keyboard row, the
// chart's range and the comparison's metric set.
struct ModuleSignals {
  // Empty while no row is highlighted, which is how the page starts.
  reactive::Signal<std::optional<size_t>> member_selected;
  reactive::Signal<app::tags::TagChartRange> range;
  reactive::Signal<core::CompTemplate> tmpl;
};

// The action returns nothing; the wrapper adds the Stop, so a click on the button is not also
// handled by the views around it.
View* text_button(std::string_view text, std::function<app::theme::StyleRecord()> style, const char* name,
                  std::function<void()> action) {
  toolkit::TextLabel* button = toolkit::label(text, std::move(style));
  button->setObjectName(QString::fromUtf8(name));
  button->set_on_click([action = std::move(action)] {
    action();
    return app::components::EventFlow::Stop;
  });
  return button;
}

// Shared by the toolbar and the empty card, so both open the same picker under the same object
// name. The id and name are copied because the button outlives the data passed in.
View* add_security_button(const state::AppState& s, const core::TagId& id, const std::string& name) {
  return text_button("+ Add security", app::tags::toolbar_button_style, "tag-add-security",
                     [s, id, name] { app::tags::open_member_picker(s, id, name); });
}

View* detail_toolbar(const state::AppState& s, const app::tags::DetailData& data) {
  auto* row = toolkit::box(Axis::Row, app::tags::detail_toolbar_style);
  row->setObjectName(QStringLiteral("tag-toolbar"));
  row->add(add_security_button(s, data.id, data.name));
  // The click works on the rows this toolbar was built from, kept as a copy. A change of members
  // reaches it through a new body with a new toolbar.
  row->add(text_button("Open in Compare", app::tags::toolbar_button_style, "tag-open-compare",
                       [rows = data.rows, request = s.chart.symbols_request] {
                         app::tags::open_members_in_compare(rows, request);
                       }));
  row->add(
      text_button("Export CSV", app::tags::toolbar_button_style, "tag-export-csv", [s, rows = data.rows] {
        // Without the shared services or a file chooser the click does nothing.
        if (!s.shared || !s.shared->file_chooser) return;
        // The config and the date are read at the click, not when the button is built, so a page
        // left open past midnight exports under the new day.
        app::tags::export_tag_members(rows, *s.shared->file_chooser, s.prefs.config.get_untracked(),
                                      data::local_today());
      }));
  row->add(toolkit::grow_spacer());
  return row;
}

View* summary_strip(const std::vector<app::tags::SummaryFigure>& figures) {
  auto* strip = toolkit::box(Axis::Flow, app::tags::summary_strip_style);
  strip->setObjectName(QStringLiteral("tag-summary"));
  for (const app::tags::SummaryFigure& f : figures) strip->add(stat_tile(f));
  return strip;
}

View* no_members_card(const state::AppState& s, const app::tags::DetailData& data) {
  auto* card = toolkit::box(Axis::Row, app::tags::empty_card_style);
  card->setObjectName(QStringLiteral("tag-no-members"));
  auto* column = toolkit::box(Axis::Column, app::tags::add_security_column_style);
  toolkit::TextLabel* hint = toolkit::label("", app::theme::body_secondary_style);
  hint->setObjectName(QStringLiteral("tag-add-hint"));
  // The label starts empty and the binding fills it. The keymap is read inside the binding, so a
  // changed shortcut updates the text without rebuilding the card.
  toolkit::bind_text(hint,
                     [keymap = s.keys.keymap] { return app::tags::add_security_hint(keymap.get().get()); });
  column->add(hint);
  column->add(add_security_button(s, data.id, data.name));
  card->add(column);
  return card;
}

View* skeleton() {
  auto* column = toolkit::box(Axis::Column, app::tags::detail_skeleton_style);
  column->setObjectName(QStringLiteral("tag-loading"));
  // One bar per listed height, so the list alone sets how many bars there are and how tall they
  // stand.
  for (double h : app::tags::kSkeletonHeights) column->add(ui::customize::skeleton_bar(h));
  return column;
}

ui::modules::ViewBuilder build(std::function<QWidget*()> make) {
  return ui::modules::view_builder(std::move(make));
}

// What the members table shows beyond its rows: each member's overview figures and its
// price series. An arrival that leaves both as they were (the same overviews read again)
// builds nothing.
struct MembersShown {
  std::vector<app::tags::MemberStats> stats;
  std::map<std::string, state::SharedSeries> series;  // by security id
  app::tags::CompanyOverviews overviews;              // the members' only, by upper-cased ticker
  // The overviews are left out on purpose of the rule above: a change to them counts only through
  // the stats worked out from them. A table column that showed an overview value not held in
  // `MemberStats` would need that value compared here too, or it would go stale.
  friend bool operator==(const MembersShown& a, const MembersShown& b) {
    return a.stats == b.stats && a.series == b.series;
  }
};

// Plain computation with no signal reads, so the caller decides what is tracked. The overview
// cache may be null, in which case the stats are worked out with no overviews at all.
MembersShown members_shown(const std::vector<app::tags::MemberRow>& rows,
                           const std::optional<state::TagInsights>& insights,
                           const state::OverviewCache& overviews, const app::tags::QuoteRows& quotes) {
  MembersShown out;
  out.series = app::tags::series_by_key(rows, insights);
  if (overviews)
    for (const app::tags::MemberRow& row : rows)
      if (auto it = overviews->find(core::unicode::ascii_upper(row.ticker)); it != overviews->end())
        out.overviews.insert(*it);
  out.stats.reserve(rows.size());
  // Places compare the members with one another, so they are worked out over all rows once, after
  // the overviews are gathered and before the stats of any single row.
  const app::tags::MemberPlaces places = app::tags::member_places(rows, out.overviews);
  for (const app::tags::MemberRow& row : rows)
    out.stats.push_back(app::tags::member_stats(row, out.overviews, quotes, places));
  return out;
}

// The host stays while the table inside it is replaced, so late series and overviews refresh this
// card without a new page body.
QWidget* members_card(const state::AppState& s, const app::tags::DetailData& data,
                      const ModuleSignals& page) {
  auto* host = new View(Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  host->set_layer(0, full);
  // The sparklines come with the tag's price series, loaded after the page opens.
  const auto shown = host->scope().run([&] {
    // Only the insights and the overviews are tracked. The portfolio snapshot is read untracked,
    // so a quote change alone does not rerun this memo, and the rows are fixed for the life of the
    // card. The memo is made in the host's scope and goes when the host does.
    return reactive::create_memo<MembersShown>([s, rows = data.rows] {
      const std::optional<state::TagInsights> insights = s.loaded.tag_insights.get();
      const state::OverviewCache overviews = s.loaded.overviews.get();
      return reactive::untrack([&] {
        return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& p) {
          return members_shown(rows, insights, overviews, p.quote_rows);
        });
      });
    });
  });
  // A large tag's first table shows its first rows with the frame and the rest a turn later;
  // a rebuild for what arrived later comes whole, so the rows below never vanish for a frame.
  auto first = std::make_shared<bool>(true);
  toolkit::dyn_child(host, [s, rows = data.rows, page, shown, first]() -> QWidget* {
    // The one tracked read of this builder: the table is replaced when the memo's value changes
    // and for nothing else read below.
    MembersShown now = shown.get();
    return reactive::untrack([&]() -> QWidget* {
      MembersTableInputs in;
      // Yields true on the first run and false on each later one. The flag sits behind a shared
      // pointer because the lambda's own captures are const and could not be changed.
      in.over_turns = std::exchange(*first, false);
      // The rows are copied because the next rebuild needs them again; `now` is a local copy, so
      // its series and overviews can be moved out.
      in.rows = rows;
      in.series = std::move(now.series);
      in.overviews = std::move(now.overviews);
      in.quotes = s.portfolio.portfolio_snapshot.with_untracked(
          [](const state::PortfolioSnapshot& p) { return p.quote_rows; });
      in.open_member = s.overlays.security_drawer_target;
      in.selected = page.member_selected;
      in.nav_slot = s.nav.list_navigator;
      in.current_view = s.nav.current_view;
      return members_table(in);
    });
  });
  return host;
}

QWidget* notes_card(const state::AppState& s, const core::TagId& id) {
  auto* host = new View(Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  host->set_layer(0, full);
  toolkit::dyn_child(host, [s, id]() -> QWidget* {
    // The notes are read outside the untracked part, so a new or edited note rebuilds this card's
    // content alone and leaves the rest of the body standing. The module gets a shared, constant
    // copy of the list.
    auto notes = std::make_shared<const std::vector<core::UserEvent>>(s.subject.notes.get());
    return reactive::untrack([&]() -> QWidget* { return notes_module(s, id, notes); });
  });
  return host;
}

std::vector<ModuleSpec> module_specs(const state::AppState& s, const app::tags::DetailData& data,
                                     const ModuleSignals& page) {
  std::vector<ModuleSpec> out;
  // The order of the cards comes from `detail_cards()`; this list only says which of them have
  // something to show for this tag. A card that is not in it gets no spec at all.
  const std::vector<std::string> built = app::tags::built_card_ids(data);
  for (const app::tags::DetailCard& card : app::tags::detail_cards()) {
    if (std::find(built.begin(), built.end(), card.id) == built.end()) continue;
    ModuleSpec spec;
    spec.id = std::string(card.id);
    spec.title = std::string(card.title);
    spec.span = card.span;
    // Worked out from the data, since the body itself does not exist until its card comes into
    // view and cannot be measured before then.
    spec.body_height = app::tags::card_body_height(card.id, data);
    // Cards are matched by id. An id with no branch in this chain would still be pushed, with a
    // title but no body builder, so a new card needs its branch here.
    if (card.id == "earnings") {
      // Like the builders after it, this one runs after `data` may be gone, so it captures the
      // part it needs by value and never by reference.
      spec.body = build([earnings = data.earnings]() -> QWidget* { return earnings_module(earnings); });
    } else if (card.id == "heat") {
      spec.body = build([tiles = data.tiles, selected = s.subject.selected_security]() -> QWidget* {
        return day_change_tiles(tiles, selected);
      });
    } else if (card.id == "compare") {
      // Today's date is passed as a function, so the module asks for it when it needs it instead
      // of keeping the day on which the spec was made.
      spec.body = build([s, range = page.range]() -> QWidget* {
        return performance_module(s.loaded.tag_insights, range, [] { return data::local_today(); });
      });
      // The chips in the header and the chart in the body hold the same range signal, which is
      // their only link: a range picked in one is seen by the other.
      spec.header_controls =
          build([range = page.range]() -> QWidget* { return performance_range_chips(range); });
    } else if (card.id == "comps") {
      spec.body = build(
          [s, id = data.id, tmpl = page.tmpl]() -> QWidget* { return peer_comparison_body(s, id, tmpl); });
      spec.header_accessory =
          build([s, id = data.id]() -> QWidget* { return peer_comparison_caption(s, id); });
      // Shares the template signal with the body above, so a metric set chosen in the menu reaches
      // the table.
      spec.header_controls =
          build([s, id = data.id, tmpl = page.tmpl]() -> QWidget* { return comps_table_menu(s, id, tmpl); });
    } else if (card.id == "activity") {
      spec.body =
          build([s, symbols = data.member_symbols]() -> QWidget* { return transactions_module(s, symbols); });
    } else if (card.id == "exposure") {
      spec.body = build([shares = data.exposure]() -> QWidget* { return exposure_bar(shares); });
    } else if (card.id == "members") {
      spec.body = build([s, data, page]() -> QWidget* { return members_card(s, data, page); });
      spec.header_accessory = build([n = data.rows.size()]() -> QWidget* { return member_count_caption(n); });
    } else if (card.id == "notes") {
      spec.body = build([s, id = data.id]() -> QWidget* { return notes_card(s, id); });
      spec.header_controls = build([s, id = data.id]() -> QWidget* { return new_note_button(s, id); });
    }
    out.push_back(std::move(spec));
  }
  return out;
}

// Needs a tag with members; the caller handles the other cases first. Without a stack context the
// toolbar and the summary still appear, but no cards.
QWidget* members_body(const state::AppState& s, const app::tags::DetailData& data,
                      const std::optional<app::modules::ModuleStackContext>& stack,
                      const ModuleSignals& page) {
  auto* body = toolkit::box(Axis::Column, app::tags::detail_body_style);
  body->setObjectName(QStringLiteral("tag-detail-body"));
  body->add(detail_toolbar(s, data));
  body->add(summary_strip(app::tags::summary_figures(data.summary)));
  // Its figures wait for an exchange rate: the page says why, as the Overview does.
  if (data.summary.rates_wait) {
    auto* wait = toolkit::label(*data.summary.rates_wait, app::theme::caption_secondary_style);
    wait->setObjectName(QStringLiteral("tag-rates-wait"));
    body->add(wait);
  }
  // The frame holds the cards' placeholders; each body comes when its card is in view.
  if (stack)
    body->add(ui::modules::module_stack("tag_detail.modules", *stack, module_specs(s, data, page), 0,
                                        ui::modules::kBodiesInView));
  return body;
}

// What the header shows of the page's tag; none without one.
struct HeaderInput {
  core::Tag tag;
  uint64_t members = 0;
};

// The reads here are tracked when the caller is, so the header follows the tag list and the member
// map. An id that is no longer in the list gives nothing, and the header goes blank.
std::optional<HeaderInput> header_input(const state::AppState& s, const std::optional<core::TagId>& id) {
  if (!id) return std::nullopt;
  std::optional<HeaderInput> out;
  s.subject.tags.with([&](const std::vector<core::Tag>& tags) {
    for (const core::Tag& t : tags)
      if (t.id == *id) out = HeaderInput{t, 0};
  });
  // Returns before the member map is read, so a missing tag waits on the tag list alone; its
  // arrival there runs this again.
  if (!out) return std::nullopt;
  s.subject.tag_members.with([&](const state::TagMemberMap& map) {
    // Both the map and a tag's entry in it may be null, for instance before they are loaded. The
    // count then stays 0.
    if (!map) return;
    if (auto it = map->find(*id); it != map->end() && it->second) out->members = it->second->size();
  });
  return out;
}
}  // namespace

ui::toolkit::View* stat_tile(const app::tags::SummaryFigure& figure) {
  auto* tile = toolkit::box(Axis::Column, app::tags::summary_stat_style);
  tile->add(toolkit::label(figure.label, app::theme::caption_secondary_style));
  // The tone is captured and turned into a colour inside the style function, so the colour is
  // looked up whenever the style is worked out and not frozen at build time.
  const auto figure_label = [](const std::string& text, core::theme::ThemeToken tone) {
    return toolkit::label(text, [tone] { return app::theme::body_strong_style(app::theme::color(tone)); });
  };
  // A figure without a detail goes straight into the column. With one, the two share a row whose
  // spacer keeps them together at the left.
  if (figure.detail.empty()) {
    tile->add(figure_label(figure.value, figure.tone));
    return tile;
  }
  auto* row = toolkit::box(Axis::Row, app::tags::summary_figure_row_style);
  row->add(figure_label(figure.value, figure.tone));
  row->add(figure_label(figure.detail, figure.detail_tone));
  row->add(toolkit::grow_spacer());
  tile->add(row);
  return tile;
}

ui::toolkit::View* exposure_bar(const std::vector<app::tags::ExposureShare>& shares) {
  auto* column = toolkit::box(Axis::Column, app::tags::exposure_style);
  column->setObjectName(QStringLiteral("tag-exposure"));
  // No shares leave a named but empty column, with neither a bar nor a legend.
  if (shares.empty()) return column;
  auto* bar = toolkit::box(Axis::Row, app::tags::exposure_bar_style);
  // The segments take their shares of the bar's laid-out width.
  const auto width = bar->scope().run([] { return reactive::create_signal(0.0); });
  // The width is 0 until the first layout. Changes of half a pixel or less are dropped, so that
  // rounding in layout does not keep restyling the segments: with 400 stored, 400.4 is ignored and
  // 401 is taken. The alive check covers a report that comes after the bar's scope has gone.
  toolkit::watch_width(bar, [width](double w) {
    if (width.is_alive() && std::abs(width.get_untracked() - w) > 0.5) width.set(w);
  });
  auto* legend = toolkit::box(Axis::Flow, app::tags::exposure_legend_style);
  double before = 0;
  for (const app::tags::ExposureShare& share : shares) {
    // `before` is the sum of the shares to the left, captured by value so that each segment keeps
    // its own start. Shares of 50, 30 and 20 start at 0, 50 and 80. It must be raised only after
    // the segment has captured it.
    bar->add(toolkit::box(Axis::Row, [before, pct = share.percent, i = share.colour_index, width] {
      return app::tags::exposure_segment_style(before, pct, i, width.get());
    }));
    before += share.percent;
    auto* entry = toolkit::box(Axis::Row, app::tags::exposure_entry_style);
    entry->add(
        toolkit::box(Axis::Row, [i = share.colour_index] { return app::tags::exposure_swatch_style(i); }));
    entry->add(toolkit::label(share.legend, app::theme::caption_secondary_style));
    legend->add(entry);
  }
  column->add(bar);
  column->add(legend);
  return column;
}

ui::toolkit::View* day_change_tiles(const std::vector<app::tags::DayChangeTileItem>& items,
                                    const reactive::Signal<std::optional<state::SecurityTarget>>& selected) {
  auto* row = toolkit::box(Axis::Flow, app::tags::day_tiles_style);
  row->setObjectName(QStringLiteral("tag-day-tiles"));
  for (const app::tags::DayChangeTileItem& item : items) {
    // The look is fixed when the tile is built; a new day change reaches the tile through a new
    // set of tiles.
    const app::tags::TileLook look = app::tags::tile_look(item.day_change);
    auto* tile = toolkit::box(Axis::Column, [look] { return app::tags::day_tile_style(look); });
    tile->add(toolkit::label(item.ticker, app::theme::body_strong_text_style));
    tile->add(toolkit::label(look.change_text,
                             [tone = look.tone] { return app::tags::day_tile_change_style(tone); }));
    // A member that is not held gets an empty label instead of none, so each tile has the same
    // three lines.
    tile->add(toolkit::label(item.held ? item.weight : std::string(), app::theme::caption_secondary_style));
    // The handler copies the item, since the list it comes from may be gone by the time of the
    // click.
    tile->set_on_click([selected, item] {
      selected.set(state::SecurityTarget{item.key, item.ticker, item.name});
      return app::components::EventFlow::Stop;
    });
    row->add(tile);
  }
  return row;
}

ui::toolkit::View* transactions_module(const state::AppState& s, std::set<std::string> member_symbols) {
  auto* host = toolkit::box(Axis::Column, app::tags::detail_skeleton_style);
  host->setObjectName(QStringLiteral("tag-activity"));
  toolkit::dyn_child(host, [s, symbols = std::move(member_symbols)]() -> QWidget* {
    // The transactions are tracked here and are not part of the body's input, so a new transaction
    // refreshes this card without rebuilding the page.
    return s.portfolio.transaction_rows.with([&](const std::vector<state::TransactionRow>& all) -> QWidget* {
      const app::tags::MemberActivity activity = app::tags::member_activity(all, symbols);
      // Signals read while the list is being built must not become reasons to rebuild it, hence
      // the untracked part.
      return reactive::untrack([&]() -> QWidget* {
        // A non-empty placeholder takes the place of the list, so the rows are used only when it
        // is empty.
        if (!activity.placeholder.empty())
          return security::placeholder_label(std::string(activity.placeholder));
        return toolkit::sideways_scroll_area(security::recent_transactions_list(
            activity.rows, true, [nav = s.nav] { app::security::open_transactions_page(nav); }));
      });
    });
  });
  return host;
}

// Draws one state of the tag and tracks nothing itself. A rename, a new colour or a changed member
// count shows because the header host builds a new row.
ui::toolkit::View* tag_header_row(const state::AppState& s, const core::Tag& tag, uint64_t member_count) {
  auto* header = toolkit::box(Axis::Column, app::tags::detail_header_style);
  header->setObjectName(QStringLiteral("tag-detail-header"));
  auto* row = toolkit::box(Axis::Row, app::tags::detail_header_row_style);
  const core::TagColor colour = core::shown_tag_color(tag);
  row->add(toolkit::box(Axis::Row, [colour] { return app::tags::detail_dot_style(colour); }));
  toolkit::TextLabel* name = toolkit::label(tag.name, app::theme::page_title_text_style);
  name->setObjectName(QStringLiteral("tag-detail-name"));
  row->add(name);
  row->add(toolkit::grow_spacer());
  row->add(toolkit::label(app::tags::member_count_text(member_count), app::theme::caption_secondary_style));
  auto* actions = toolkit::box(Axis::Row, app::tags::detail_actions_style);
  // Without the shared services an empty launcher is passed on in its place.
  const app::tags::TagEditLauncher edit =
      s.shared ? s.shared->callbacks.jobs.tags.tag_mutation : app::tags::TagEditLauncher{};
  // The caption and the action use the same copy of the tag, so the button does what it says. Once
  // the tag list carries the new pinned state, the header is rebuilt and "Pin" becomes "Unpin".
  actions->add(text_button(tag.pinned ? "Unpin" : "Pin", app::tags::toolbar_button_style, "tag-pin",
                           [edit, tag] { app::tags::toggle_tag_pinned(edit, tag); }));
  // Goes through a delete request and not through the edit launcher used for pinning, so the click
  // does not itself start the edit.
  actions->add(text_button("Delete", app::tags::danger_button_style, "tag-delete",
                           [s, tag] { app::tags::request_tag_delete(s, tag); }));
  row->add(actions);
  header->add(row);
  if (tag.description && !tag.description->empty())
    header->add(toolkit::label(*tag.description, app::theme::body_secondary_style));
  return header;
}

namespace {
// The body's revision: it follows the body's inputs only while the tag page shows, so a
// portfolio change while the page is hidden builds nothing, and the next switch to it
// builds it once.
reactive::Signal<uint64_t> shown_revision(const state::AppState& s,
                                          reactive::Signal<std::optional<core::TagId>> page_tag) {
  // The lambda only touches the signals to subscribe to them; the values are thrown away, and
  // `with` avoids copying the large ones. The list must cover each signal that `body_input` reads,
  // because that function runs untracked: a signal read there but missing here would not refresh
  // the body.
  return app::tags::revision_while_shown(s.nav.current_view, state::View::Tag, [s, page_tag] {
    (void)page_tag.get();
    (void)s.subject.selected_tag.get();
    s.subject.tags.with([](const auto&) {});
    s.subject.tag_members.with([](const auto&) {});
    s.loaded.overviews.with([](const auto&) {});
    (void)s.portfolio.base_currency.get();
    s.portfolio.portfolio_snapshot.with([](const auto&) {});
    (void)visibility::amounts_hidden();
  });
}

// What the body is built from. The revision says when to look again; the body is built
// again only when this differs, so an arrival that changes nothing it shows (overviews
// read again, a switch back to the page) builds nothing.
struct BodyInput {
  std::optional<core::TagId> id;
  bool selected = false;  // a tag chosen that the page has not taken yet: the loading bars
  bool hidden = false;    // the summary masks amounts
  std::shared_ptr<const app::tags::DetailData> data;  // with an id only
  // Each run of `body_input` makes a new data object, so comparing pointers would always report a
  // change. Contents are compared when both sides have data; otherwise the two are equal only if
  // both are null.
  friend bool operator==(const BodyInput& a, const BodyInput& b) {
    return a.id == b.id && a.selected == b.selected && a.hidden == b.hidden &&
           (a.data && b.data ? *a.data == *b.data : a.data == b.data);
  }
};

BodyInput body_input(const state::AppState& s, const std::optional<core::TagId>& id) {
  BodyInput out;
  out.id = id;
  out.selected = s.subject.selected_tag.get().has_value();
  out.hidden = visibility::amounts_hidden();
  // Data is filled in exactly when there is an id, and the body's builder relies on this when it
  // reads the data after checking only the id.
  if (!id) return out;
  const state::TagMemberMap members = s.subject.tag_members.get();
  const state::OverviewCache overviews = s.loaded.overviews.get();
  const core::Currency base = s.portfolio.base_currency.get();
  // A static empty map lets the choice below yield a reference in both cases; with a temporary
  // there, the whole overview map would be copied on each run.
  static const app::tags::CompanyOverviews kNoOverviews;
  // The nested reads lend the tag list and the snapshot to the computation without copying them.
  // The result is shared and constant, so copies of the memo's value stay cheap.
  out.data = s.subject.tags.with([&](const std::vector<core::Tag>& tags) {
    return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
      return std::make_shared<const app::tags::DetailData>(
          app::tags::detail_data(*id, tags,
                                 {members, snapshot.positions, snapshot.quote_rows,
                                  overviews ? *overviews : kNoOverviews, base, data::local_today()}));
    });
  });
  return out;
}
}  // namespace

// Takes the scheduler from the current UI context, or passes null when there is none.
QWidget* tag_detail_frame(const state::AppState& s) {
  const ui_context::UiContext* ui = ui_context::current();
  return tag_detail_frame(s, ui ? ui->scheduler : nullptr);
}

QWidget* tag_detail_frame(const state::AppState& s, std::shared_ptr<app::animation::Scheduler> scheduler) {
  auto* root = toolkit::box(Axis::Column, app::theme::full_width_surface_style);
  root->setObjectName(QStringLiteral("tag-detail-page"));
  reactive::Signal<std::optional<core::TagId>> page_tag;
  std::optional<app::modules::ModuleStackContext> stack;
  ModuleSignals page;
  reactive::Memo<BodyInput> body_in;
  // These are declared outside and assigned inside, so that the builders below can capture them
  // while the root's scope owns them. They outlive each rebuilt body and end with the page.
  root->scope().run([&] {
    page.member_selected = reactive::create_signal(std::optional<size_t>());
    page.range = reactive::create_signal(app::tags::TagChartRange::OneMonth);
    page.tmpl = reactive::create_signal(core::CompTemplate{});
    const ui_context::UiContext* ui = ui_context::current();
    // The page's tag may lag behind the selected one. The gap shows as a selected tag with no page
    // id, which is when the body draws the loading bars.
    page_tag = app::tags::follow_selected_tag(s.subject.selected_tag, scheduler);
    // Deferred menu work of the stack stops once the page has gone.
    auto token = std::make_shared<int>(0);
    // The callback does nothing but own the token, which ties the token's life to this scope.
    // Removing it as dead code would let the token go too early.
    reactive::on_cleanup([token] {});
    const app::animation::Deferral later{ui ? ui->scheduler : nullptr, token};
    stack = app::modules::surface_stack_context(s, "tag_detail.modules", std::nullopt, later);
    // The stack is built again when the tag's figures change: what was seen of it stays seen.
    if (stack) stack->seen = std::make_shared<app::modules::SeenBodies>();
    const reactive::Signal<uint64_t> revision = shown_revision(s, page_tag);
    // Two steps keep rebuilds rare: a new revision reruns this memo, and the memo passes its value
    // on only when it differs. Three arrivals that change nothing shown mean three comparisons and
    // no new body.
    body_in = reactive::create_memo<BodyInput>([s, page_tag, revision] {
      (void)revision.get();
      return reactive::untrack([&] { return body_input(s, page_tag.get()); });
    });
  });

  auto* centre = toolkit::box(Axis::Row, app::tags::tags_page_centre_style);
  auto* column = toolkit::box(Axis::Column, app::tags::tags_page_column_style);
  column->setObjectName(QStringLiteral("tag-detail-content"));

  auto* header = new View(Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  header->set_layer(0, full);
  // The header reads its input directly and not through the revision, so it follows the tag list
  // and the member counts even while another page shows.
  toolkit::dyn_child(header, [s, page_tag]() -> QWidget* {
    const std::optional<HeaderInput> input = header_input(s, page_tag.get());
    return reactive::untrack([&]() -> QWidget* {
      if (!input) return new View;
      return tag_header_row(s, input->tag, input->members);
    });
  });
  column->add(header);

  auto* body = new View(Axis::Column);
  body->set_layer(0, full);
  toolkit::dyn_child(body, [s, stack, page, body_in]() -> QWidget* {
    const BodyInput in = body_in.get();
    return reactive::untrack([&]() -> QWidget* {
      // Without an id there is no data to read, so this case must come first: loading bars if a
      // tag is selected, otherwise an empty view. A tag with no members then gets the card that
      // offers to add one.
      if (!in.id) return in.selected ? skeleton() : new View;
      if (in.data->rows.empty()) return no_members_card(s, *in.data);
      // Called before the stack is built, so the stack starts from the record that belongs to this
      // tag. A rebuild for the same tag passes the same id.
      if (stack && stack->seen) app::modules::follow_seen_subject(*stack->seen, in.id->str());
      return members_body(s, *in.data, stack, page);
    });
  });
  column->add(body);

  centre->add(column);
  // Header and body sit in one scroll area and scroll together; neither stays fixed.
  root->add(toolkit::transparent_scroll_area(centre));
  return root;
}

}  // namespace vek::app::ui::tags

namespace vek::app::ui::tags {

QWidget* build_tag_page(const state::AppState& s) { return ui::tags::tag_detail_frame(s); }

}  // namespace vek::app::ui::tags
