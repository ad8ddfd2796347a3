/*
 * Turns a column spec into a builder that makes that column's widget from a row's signal.
 * holdings_cell picks the builder by column id and sets up what the column's cells share; the
 * builder then runs once a row, and the cell's bindings follow the row in place. Where a change
 * needs another widget and not just another text or style, a dyn_child swaps that part: it reads
 * its triggers tracked and builds under untrack, so signals read while building don't become
 * further triggers.
 */
#include "app/ui/pages/holdings/holdings_cells_view.h"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/tags/tag_chips_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "core/unicode.h"

namespace vek::app::ui::holdings {

namespace {
namespace toolkit = ui::toolkit;
using state::HoldingRow;

// Counted per thread, so it needs no lock. Each cell function that holdings_cell leads to raises
// it once and nothing resets it, so a check compares two readings. A badge, bar or line swapped
// inside a standing cell adds nothing.
thread_local uint64_t built = 0;

toolkit::TextLabel* one_line(const app::holdings::HoldingsColumnSpec& spec) {
  auto* l = new toolkit::TextLabel;
  l->set_max_lines(1);
  l->set_alignment((spec.right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return l;
}

// A tooltip that opens after the toolkit's hover delay, its body built on opening.
toolkit::View* with_tooltip(QWidget* child, std::function<QWidget*()> content) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  box->add(child);
  // The body is built later, on hover, when some other scope or none may be current. Running it in
  // the box's scope gives the body's bindings an owner that ends with the box.
  const reactive::Scope scope = box->scope();
  new toolkit::TooltipController(
      box, [scope, content = std::move(content)] { return scope.run([&] { return content(); }); });
  return box;
}

// A figure, text or the roll of one: a plain label unless the column rolls.
QWidget* value_label(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row,
                     const std::optional<app::holdings::LiveQuote>& live,
                     const std::shared_ptr<app::holdings::RowRolls>& rolls) {
  auto* label = one_line(spec);
  label->setObjectName(QStringLiteral("holdings-cell"));
  auto tone = [spec, row] {
    return row.with([&](const HoldingRow& r) { return app::holdings::cell_tone(spec.column, r); });
  };
  // Columns that don't roll stop here: their text comes straight from cell_text, and they carry no
  // flash or roll state.
  if (!app::holdings::is_rolling_column(spec.column)) {
    toolkit::bind(label, [spec, tone] { return app::holdings::value_cell_base_style(spec, tone()); });
    toolkit::bind_text(label, [spec, row] {
      return row.with([&](const HoldingRow& r) { return app::holdings::cell_text(spec.column, r); });
    });
    return label;
  }
  label->setObjectName(QStringLiteral("holdings-rolling-cell"));
  // Joins the two halves of the flash: value_cell_flash gets it together with the written figure
  // to watch, and the style binding below hands its copy to value_cell_style.
  app::holdings::ValueCellState cell;
  app::holdings::value_cell_flash(
      [spec, row] {
        return row.with([&](const HoldingRow& r) { return app::holdings::written_figure(spec.column, r); });
      },
      cell);
  // The row's cells roll on one clock, so its gain always reads as its value less its cost.
  std::shared_ptr<app::holdings::RowRoll> roll =
      rolls ? app::holdings::row_roll_of(*rolls, row) : std::make_shared<app::holdings::RowRoll>();
  // Read once, untracked. The cell relies on its row signal keeping the same security for as long
  // as the cell lives; only the figures may change.
  const std::string security = row.with_untracked([](const HoldingRow& r) { return r.security_id; });
  toolkit::bind_text(label, [spec, row, live, roll] {
    return row.with(
        [&](const HoldingRow& r) { return app::holdings::row_rolling_text(spec.column, r, live, *roll); });
  });
  // A refetch in flight quiets the stored figure instead of hiding it.
  toolkit::bind(label, [spec, tone, cell, live, security] {
    return app::holdings::value_cell_style(
        spec, app::holdings::live_refreshing(security, live) ? app::holdings::CellTone::Secondary : tone(),
        cell);
  });
  return label;
}

// The 52-week bar of a position.
QWidget* bar_of(std::optional<double> position) {
  auto* track = new toolkit::View(toolkit::Axis::Row);
  track->setObjectName(QStringLiteral("holdings-52w-track"));
  // Tests whether there is a position, not its size: 0.0 still gets the filled track and a fill
  // child, while no value leaves the bare track in a style of its own.
  if (!position) {
    toolkit::bind(track, [] { return app::holdings::week52_track_style(); });
    return track;
  }
  toolkit::bind(track, [] { return app::holdings::week52_filled_track_style(); });
  auto* fill = new toolkit::View(toolkit::Axis::Row);
  fill->setObjectName(QStringLiteral("holdings-52w-fill"));
  // The position is a plain copy, as a bar is not updated in place: range_position_cell builds a
  // new bar when the position changes.
  toolkit::bind(fill, [p = *position] { return app::holdings::week52_fill_style(p); });
  track->add(fill);
  return track;
}
}  // namespace

uint64_t holdings_cells_built() { return built; }

// The text is fixed once the label is made. A caller whose text can change must therefore make the
// label when the tooltip opens, as the cost basis and trend cells do.
ui::toolkit::TextLabel* tooltip_label(std::string_view text) {
  auto* label = ui::toolkit::label(text, [] { return app::theme::tooltip_style(); });
  label->setObjectName(QStringLiteral("holdings-tooltip"));
  return label;
}

// Takes the currency as a plain value, so the tooltip's text is worked out once, with the badge.
// holdings_value_cell makes a new badge each time the rate goes missing again.
QWidget* fx_missing_badge(const app::holdings::HoldingsColumnSpec& spec, core::Currency currency) {
  auto* label = one_line(spec);
  label->setObjectName(QStringLiteral("holdings-fx-badge"));
  label->set_text(QStringLiteral("FX"));
  toolkit::bind(label, [spec] { return app::holdings::fx_badge_style(spec); });
  return with_tooltip(label,
                      [tip = app::holdings::fx_badge_tooltip(currency)] { return tooltip_label(tip); });
}

// Columns that can't show the badge get the value label itself. The others get a host view around
// it, because the table keeps the widget it was given and a swap has to happen inside that.
QWidget* holdings_value_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row,
                             const std::optional<app::holdings::LiveQuote>& live,
                             const std::shared_ptr<app::holdings::RowRolls>& rolls) {
  ++built;
  if (!app::holdings::shows_fx_placeholder(spec.column)) return value_label(spec, row, live, rolls);
  // The badge and the figure swap when the rate arrives or goes; nothing else rebuilds.
  auto* host = new toolkit::View(toolkit::Axis::Row);
  host->setObjectName(QStringLiteral("holdings-fx-host"));
  // The host stands in the table row in place of the label, so it must carry the column's width
  // itself. Stretch lets the badge or the figure take the host's full height.
  toolkit::bind(host, [spec] {
    app::theme::StyleRecord s =
        app::components::table::column_width_style({}, app::holdings::column_look(spec));
    s.align_items = app::theme::AlignItems::Stretch;
    return s;
  });
  host->scope().run([&] {
    // A memo passes on only a changed answer. A new price that leaves fx_missing as it was doesn't
    // reach the child below, so the label keeps its roll and flash state.
    auto blocked = reactive::create_memo<bool>(
        [row] { return row.with([](const state::HoldingRow& r) { return r.fx_missing; }); });
    toolkit::dyn_child(host, [spec, row, live, rolls, blocked]() -> QWidget* {
      const bool fx = blocked.get();
      return reactive::untrack([&]() -> QWidget* {
        if (fx)
          return fx_missing_badge(spec,
                                  row.with_untracked([](const state::HoldingRow& r) { return r.currency; }));
        QWidget* value = value_label(spec, row, live, rolls);
        if (spec.column != config::HoldingsColumn::CostBasis) return value;
        // A cost of only some shares says, over its mark, which shares it leaves out.
        return with_tooltip(value, [row]() -> QWidget* {
          // Read at each opening, so a note that came or went after the cell was built counts. An
          // empty note gives null instead of an empty label.
          const std::string note =
              row.with_untracked([](const state::HoldingRow& r) { return r.basis_note; });
          return note.empty() ? nullptr : tooltip_label(note);
        });
      });
    });
  });
  return host;
}

QWidget* research_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row,
                       reactive::Signal<state::OverviewCache> overviews,
                       reactive::Signal<app::holdings::GrowthMap> growth,
                       reactive::Memo<std::optional<uint32_t>> places) {
  ++built;
  auto* label = one_line(spec);
  label->setObjectName(QStringLiteral("holdings-research-cell"));
  toolkit::bind(label, [spec, row] {
    return app::holdings::value_cell_base_style(
        spec, row.with([&](const state::HoldingRow& r) { return app::holdings::cell_tone(spec.column, r); }));
  });
  toolkit::bind_text(label, [spec, row, overviews, growth, places] {
    const std::string ticker = row.with([](const state::HoldingRow& r) { return r.ticker; });
    const std::optional<uint32_t> column = places.get();
    return overviews.with([&](const state::OverviewCache& o) {
      return growth.with([&](const app::holdings::GrowthMap& g) {
        // The column's reading wins, so the cells of a column agree. Without one, research_places
        // is asked about a list of one, a span over the local ticker string, which has to stay
        // alive through the call.
        const uint32_t shown =
            column ? *column : app::holdings::research_places(spec.column, std::span(&ticker, 1), o, g);
        return app::holdings::research_cell_text(spec.column, ticker, o, g, shown);
      });
    });
  });
  return label;
}

QWidget* tags_cell(HoldingRowSignal row, reactive::Signal<state::SymbolTagMap> symbol_tags,
                   reactive::Signal<state::TagColorMap> tag_colors, reactive::Signal<std::string> search) {
  ++built;
  auto* cell = toolkit::box(toolkit::Axis::Row, [] { return app::holdings::tags_cell_style(); });
  cell->setObjectName(QStringLiteral("holdings-tags-cell"));
  // Fixed for the cell's life, and the row is not read again: the chips change through the two tag
  // maps alone.
  const core::SecurityId security(
      row.with_untracked([](const state::HoldingRow& r) { return r.security_id; }));
  // One handler, shared by the chips of every rebuild. It ignores its first argument and puts the
  // search text for the tag's name into the signal, which on the holdings page is the one the
  // search field edits.
  auto click = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
      [search](const std::string&, const std::string& name) {
        search.set(app::holdings::tag_search_text(name));
      });
  toolkit::dyn_child(cell, [security, symbol_tags, tag_colors, click]() -> QWidget* {
    // Both maps are read tracked, so a change of a symbol's tags or of the colours builds the
    // chips again.
    const auto resolved = symbol_tags.with([&](const state::SymbolTagMap& members) {
      return tag_colors.with([&](const state::TagColorMap& colors) {
        return window::tags_of_symbol(security, members, colors);
      });
    });
    std::vector<app::tags::TagChip> chips;
    chips.reserve(resolved.size());
    for (const auto& t : resolved) chips.push_back({t.id, t.name, t.color});
    return reactive::untrack([&] { return tags::tag_chips(std::move(chips), click); });
  });
  return cell;
}

QWidget* range_position_bar(std::optional<double> position) { return bar_of(position); }

QWidget* range_position_cell(HoldingRowSignal row, reactive::Signal<state::OverviewCache> overviews) {
  ++built;
  auto* cell = toolkit::box(toolkit::Axis::Row, [] { return app::holdings::week52_cell_style(); });
  cell->setObjectName(QStringLiteral("holdings-52w-cell"));
  cell->scope().run([&] {
    // Row and overviews can change for many reasons; when the position comes out the same, the
    // memo stays quiet and the bar on screen is kept.
    auto position = reactive::create_memo<std::optional<double>>([row, overviews] {
      return row.with([&](const state::HoldingRow& r) {
        return overviews.with(
            [&](const state::OverviewCache& o) { return app::holdings::week52_position(r, o); });
      });
    });
    toolkit::dyn_child(cell, [position]() -> QWidget* {
      const auto p = position.get();
      return reactive::untrack([&] { return range_position_bar(p); });
    });
  });
  return cell;
}

QWidget* sparkline_cell(const SparklineCellSettings& settings, HoldingRowSignal row,
                        reactive::Signal<SparklineCache> cache) {
  ++built;
  auto* cell = toolkit::box(toolkit::Axis::Row,
                            [w = settings.width] { return app::holdings::sparkline_cell_style(w); });
  cell->setObjectName(QStringLiteral("holdings-trend-cell"));
  const std::string security = row.with_untracked([](const state::HoldingRow& r) { return r.security_id; });
  // Repeats the floor of 1 for settings made by other callers: 0 becomes 1, while 30 stays 30.
  const size_t days = std::max<size_t>(settings.days, 1);
  cell->scope().run([&] {
    // The cache feeds the cell along two paths. This signal carries the points into a line that
    // stays on screen, and has_series below decides whether there is a line at all, so new points
    // redraw the line without building a new one.
    auto data = reactive::create_signal(app::components::SparklineData{});
    // Feeds the line whenever the cache changes.
    reactive::create_effect([data, cache, security, days, mode = settings.color] {
      const SparklineCache map = cache.get();
      // The cache pointer is null until a first map arrives; this empty map stands in, so
      // sparkline_shown has a map to read in either case.
      static const state::SparklineMap none;
      const app::holdings::SparklineShown shown =
          app::holdings::sparkline_shown(map ? *map : none, security, days, mode);
      if (data.is_alive()) data.set(app::holdings::sparkline_data(shown));
    });
    auto has_series = reactive::create_memo<bool>([cache, security] {
      const SparklineCache map = cache.get();
      if (!map) return false;
      const auto it = map->find(security);
      // A line needs two points: a missing series or one of 0 or 1 values shows the flat rule, 2
      // or more show the line.
      return it != map->end() && it->second.size() > 1;
    });
    toolkit::dyn_child(cell, [has_series, data, settings]() -> QWidget* {
      const bool drawn = has_series.get();
      return reactive::untrack([&]() -> QWidget* {
        if (!drawn) {
          auto* rule = toolkit::box(toolkit::Axis::Row,
                                    [w = settings.width] { return app::holdings::sparkline_rule_style(w); });
          rule->setObjectName(QStringLiteral("holdings-trend-rule"));
          return rule;
        }
        // At the default width of 96 the line gets 96 - 24 = 72 px. At a width of 40 only 16 would
        // be left, so the floor of 24 applies.
        auto* line = new ui::components::SparklineView(data);
        line->setObjectName(QStringLiteral("holdings-trend-line"));
        // The box keeps 12 px on each side of the line.
        line->setFixedSize(static_cast<int>(std::max(settings.width - 24, 24.0)),
                           static_cast<int>(settings.height));
        return line;
      });
    });
  });
  if (!settings.show_tooltip) return cell;
  // Looks the cache up at the moment of opening, so the text is current then; an open tooltip does
  // not follow later changes.
  return with_tooltip(cell, [cache, security, days] {
    const SparklineCache map = cache.get_untracked();
    static const state::SparklineMap none;
    return tooltip_label(app::holdings::sparkline_tooltip_text(map ? *map : none, security, days));
  });
}

// Dot and name are bound to the row, so an account that is renamed or recoloured changes in place
// and no child is swapped.
QWidget* account_cell(const app::holdings::HoldingsColumnSpec& spec, HoldingRowSignal row) {
  ++built;
  auto* cell = toolkit::box(toolkit::Axis::Row, [spec] { return app::holdings::account_cell_style(spec); });
  cell->setObjectName(QStringLiteral("holdings-account-cell"));
  auto* dot = toolkit::box(toolkit::Axis::Row, [row] {
    return row.with([](const state::HoldingRow& r) {
      return app::components::color_dot_style(
          app::accounts::account_accent_color(r.account_id, r.account_color), 8);
    });
  });
  dot->setObjectName(QStringLiteral("holdings-account-dot"));
  cell->add(dot);
  auto* name = new toolkit::TextLabel;
  name->setObjectName(QStringLiteral("holdings-account-name"));
  name->set_max_lines(1);
  toolkit::bind(name, [] { return app::holdings::account_name_style(); });
  toolkit::bind_text(name,
                     [row] { return row.with([](const state::HoldingRow& r) { return r.account_label; }); });
  cell->add(name);
  return cell;
}

// Call it in a scope that lives as long as the table, because a research column's memo is made
// here, once for the column, and not in the builder that runs for each row. The builders capture
// spec and inputs by value, since both arrive as references and rows may be built long after this
// returns.
HoldingsCell holdings_cell(const app::holdings::HoldingsColumnSpec& spec, const HoldingsCellInputs& in) {
  using C = config::HoldingsColumn;
  const C id = spec.column;
  if (id == C::Account) return [spec](HoldingRowSignal row) { return account_cell(spec, row); };
  if (app::holdings::is_research_column(id)) {
    // One reading of the column for all its cells, owned by the caller's scope.
    auto places = reactive::create_memo<std::optional<uint32_t>>([id, in]() -> std::optional<uint32_t> {
      // Without a live rows signal there is no column to read, and each research cell falls back
      // to its own figure.
      if (!in.rows.is_alive()) return std::nullopt;
      // A null list counts as empty. Tickers are not made unique, so one held in two accounts is
      // listed twice.
      const std::vector<std::string> tickers = in.rows.with([](const app::holdings::HoldingRows& rows) {
        std::vector<std::string> out;
        if (rows)
          for (const state::HoldingRow& r : *rows) out.push_back(r.ticker);
        return out;
      });
      return in.overviews.with([&](const state::OverviewCache& o) {
        return in.growth.with([&](const app::holdings::GrowthMap& g) {
          return app::holdings::research_places(id, tickers, o, g);
        });
      });
    });
    return [spec, in, places](HoldingRowSignal row) {
      return research_cell(spec, row, in.overviews, in.growth, places);
    };
  }
  if (id == C::Tags) {
    return [in](HoldingRowSignal row) { return tags_cell(row, in.symbol_tags, in.tag_colors, in.search); };
  }
  if (id == C::Wk52Pos) return [in](HoldingRowSignal row) { return range_position_cell(row, in.overviews); };
  if (id == C::Sparkline) {
    return [in](HoldingRowSignal row) { return sparkline_cell(in.sparkline, row, in.sparklines); };
  }
  // Only live columns keep the quote. The others get none, so their bindings have no frames signal
  // to read and a spinner frame doesn't wake them. The rolls go along as a shared pointer, which
  // lets the separate value cells of a row find the same roll.
  std::optional<app::holdings::LiveQuote> live = app::holdings::is_live_column(id) ? in.live : std::nullopt;
  return [spec, live, rolls = in.rolls](HoldingRowSignal row) {
    return holdings_value_cell(spec, row, live, rolls);
  };
}

}  // namespace vek::app::ui::holdings
