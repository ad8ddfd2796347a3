/*
 * Turns a company overview and stored snapshots into finished texts, table rows and sparkline
 * points about who holds a company's shares. Helpers in the unnamed namespace pass an absent value
 * on as nullopt, and figure_cell or value_or_dash turns that into the no-figure mark at the very
 * end, so a zero stays distinct from a missing figure. The table builders order their rows first,
 * then write the cells; holders_table also settles one percentage precision per column before
 * writing any row. No state is kept between calls. Where there is nothing to show, the tiles,
 * tables, headline and history come back as nullopt rather than empty.
 */
#include "app/logic/pages/security/research/ownership.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/components/chips.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"

namespace vek::app::security::ownership {

std::string compact_shares(uint64_t count) { return core::money_fmt::format_count_compact(count); }

}  // namespace vek::app::security::ownership

namespace vek::app::security::research {

namespace {
using components::CellTone;
using components::MiniTableCell;

// The caller's tone applies only to a present value; the no-figure mark is muted whatever tone was
// asked for.
MiniTableCell figure_cell(std::optional<std::string> text, CellTone tone = CellTone::Primary) {
  MiniTableCell c;
  if (!text) {
    c.text = std::string(core::num_fmt::kNoFigure);
    c.tone = CellTone::Muted;
    return c;
  }
  c.text = std::move(*text);
  c.tone = tone;
  return c;
}

// A count of 0 is a value and reads "0"; only an unset count becomes nullopt and ends as the mark.
std::optional<std::string> shares(const std::optional<uint64_t>& n) {
  if (!n) return std::nullopt;
  return ownership::compact_shares(*n);
}
// At its column's places.
std::optional<std::string> pct(const std::optional<core::Decimal>& f, uint32_t places) {
  // The places come from the caller, who must compute them over the whole column so that its
  // figures line up.
  if (!f) return std::nullopt;
  return core::money_fmt::pct_text(*f, places);
}
std::optional<std::string> money(const std::optional<core::Decimal>& v, core::Currency currency) {
  if (!v) return std::nullopt;
  return core::money_fmt::format_money_compact(*v, currency);
}
std::optional<std::string> date(const std::optional<core::Date>& d) {
  if (!d) return std::nullopt;
  return month_day_year(*d);
}
// Changes nothing; it lets plain string fields be written in the same form as the converted ones
// where rows are built.
std::optional<std::string> text(const std::optional<std::string>& t) { return t; }

std::string value_or_dash(std::optional<std::string> text) {
  return text ? std::move(*text) : std::string(core::num_fmt::kNoFigure);
}

// Null when the holder has no stored history or fewer than three snapshots. Points keep the stored
// order, since nothing is sorted here.
std::shared_ptr<const components::SparkSeries> holder_sparkline(const HolderHistory& history, HolderKind kind,
                                                                const std::string& holder) {
  // The kind is part of the key, so a fund and an institution of the same name keep separate
  // histories. The holder's name must equal the stored one exactly.
  auto it = history.find(state::HolderKey{std::string(holder_kind_word(kind)), holder});
  if (it == history.end() || it->second.size() <= 2) return nullptr;
  auto points = std::make_shared<components::SparkSeries>();
  points->reserve(it->second.size());
  for (const auto& [d, v] : it->second) points->push_back({date_x(d), v.to_double()});
  return points;
}
}  // namespace

// The words are also half of the holder history key, so changing one here would cut that kind off
// from the snapshots stored under the old word.
std::string_view holder_kind_word(HolderKind kind) {
  switch (kind) {
    case HolderKind::Institution: return "institution";
    case HolderKind::Fund: return "fund";
    case HolderKind::Insider: return "insider";
  }
  // Reached only by a value outside the enumerators; every named kind has returned above.
  return "institution";
}

std::string month_day_year(core::Date date) { return components::calendar_date_text(date); }

std::string month_day(core::Date date) { return components::calendar_day_text(date); }

// Rounds only when there is more than one decimal, then drops trailing zeros: 2.96 becomes 3.0 and
// reads "3d", while 4.5 skips the rounding and reads "4.5d".
std::string days_to_cover_text(const core::Decimal& ratio) {
  const core::Decimal rounded = ratio.scale() > 1 ? ratio.round_dp(1) : ratio;
  return rounded.normalize().to_string() + "d";
}

std::optional<std::vector<BreakdownTile>> breakdown_tiles(const core::CompanyOverview& overview) {
  const std::optional<core::OwnershipSummary>& o = overview.ownership;
  const std::optional<core::ShortInterest>& si = overview.short_interest;
  // Slot i belongs to kTiles[i] below, so a new or moved tile must change both in step.
  std::optional<std::string> values[6];
  // The four shares on one row of tiles read at one precision.
  std::vector<std::optional<core::Decimal>> shares;
  // This assigns the whole list, so it has to run before the short interest share is appended.
  // With either block absent, the precision follows from the shares of the other alone. The name
  // hides the shares() helper within this function.
  if (o) shares = {o->insiders_pct, o->institutions_pct, o->institutions_float_pct};
  if (si) shares.push_back(si->pct_float);
  const uint32_t places = core::money_fmt::pct_places(shares);
  if (o) {
    values[0] = pct(o->insiders_pct, places);
    values[1] = pct(o->institutions_pct, places);
    values[2] = pct(o->institutions_float_pct, places);
    if (o->institutions_count)
      values[3] = core::money_fmt::group_thousands(core::Decimal::from_u64(*o->institutions_count));
  }
  if (si) {
    values[4] = pct(si->pct_float, places);
    if (si->short_ratio) values[5] = days_to_cover_text(*si->short_ratio);
  }
  // One present value is enough for all six tiles; the others then show the mark.
  if (std::none_of(std::begin(values), std::end(values), [](const auto& v) { return v.has_value(); }))
    return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kTiles[6] = {
      {"Insiders",
       "Share of outstanding stock held by insiders (Yahoo "
       "majorHoldersBreakdown)"},
      {"Institutions", "Share held by institutions"},
      {"Float held", "Share of the public float held by institutions"},
      {"Holders", "Number of institutional holders reporting"},
      {"Short % float", "Shares short as a share of the float (Yahoo defaultKeyStatistics)"},
      {"Days to cover", "Shares short divided by average daily volume"},
  };
  std::vector<BreakdownTile> tiles;
  for (size_t i = 0; i < 6; ++i)
    tiles.push_back({kTiles[i].first, kTiles[i].second, value_or_dash(std::move(values[i]))});
  return tiles;
}

std::string no_holders_text(HolderKind kind) {
  return "Yahoo reports no " + std::string(holder_kind_word(kind)) + " holders.";
}

// Insiders take their own branch with different columns and no use of the history; funds and
// institutions share the rest.
std::optional<components::MiniTable> holders_table(const core::CompanyOverview& overview,
                                                   const HolderHistory& history, HolderKind kind,
                                                   std::optional<components::ContextMenuHost> context) {
  using components::CellTone;
  components::MiniTable table;
  table.context_menu = std::move(context);
  table.label_header = "Holder";
  if (kind == HolderKind::Insider) {
    if (overview.insider_holders.empty()) return std::nullopt;
    // Columns, widths, weights and left_align run in parallel with one entry per column. The label
    // column is sized apart from them.
    table.columns = {"Relation", "Shares", "Latest", "Date"};
    table.label_width = 170;
    table.widths = std::vector<float>{120, 80, 170, 96};
    table.weights = std::vector<float>{0, 0, 1, 0};
    table.left_align = std::vector<bool>{true, false, true, false};
    // Sorted as a copy, because the overview is const and its listed order belongs to the caller.
    std::vector<core::InsiderHolder> insiders = overview.insider_holders;
    std::stable_sort(insiders.begin(), insiders.end(),
                     [](const core::InsiderHolder& a, const core::InsiderHolder& b) {
                       // A holder with a count goes before one without, and two without compare as
                       // equal. With 500, none and 900 the order becomes 900, 500, none. Returning
                       // false for two unset counts keeps this a valid ordering for the sort.
                       return a.shares.has_value() && (!b.shares || *a.shares > *b.shares);
                     });
    for (const core::InsiderHolder& h : insiders) {
      components::MiniTableRow row;
      row.label = h.name;
      row.cells.push_back(figure_cell(text(h.relation), CellTone::Muted));
      row.cells.push_back(figure_cell(shares(h.shares)));
      row.cells.push_back(figure_cell(text(h.latest_transaction)));
      row.cells.push_back(figure_cell(date(h.transaction_date), CellTone::Muted));
      table.rows.push_back(std::move(row));
    }
    return table;
  }
  const std::vector<core::HolderRow>& given =
      kind == HolderKind::Fund ? overview.funds : overview.institutions;
  if (given.empty()) return std::nullopt;
  // Largest holding first; holders without a share count last, equal ones as
  // listed.
  std::vector<core::HolderRow> list = given;
  std::stable_sort(list.begin(), list.end(), [](const core::HolderRow& a, const core::HolderRow& b) {
    return a.shares.has_value() && (!b.shares || *a.shares > *b.shares);
  });
  table.columns = {"Shares", "% Held", "Value", "QoQ"};
  table.label_width = 190;
  table.column_width = 96;
  // QoQ holds its sparkline beside the change.
  table.widths = std::vector<float>{96, 96, 96, 96 + components::kCellSparkWidth};
  table.weights = std::vector<float>{0, 0, 0, 0};
  // Both percentage columns are collected before any row is written, since the precision of a
  // column depends on all its values.
  std::vector<std::optional<core::Decimal>> held, change;
  for (const core::HolderRow& h : list) {
    held.push_back(h.pct_held);
    change.push_back(h.pct_change);
  }
  const uint32_t held_places = core::money_fmt::pct_places(held);
  const uint32_t change_places = core::money_fmt::pct_places(change);
  for (const core::HolderRow& h : list) {
    components::MiniTableRow row;
    row.label = h.holder;
    row.cells.push_back(figure_cell(shares(h.shares)));
    row.cells.push_back(figure_cell(pct(h.pct_held, held_places)));
    row.cells.push_back(figure_cell(money(h.value, overview.currency)));
    // Starts as the no-figure mark, so a holder without a reported change can still carry a
    // sparkline.
    components::MiniTableCell qoq = figure_cell(std::nullopt);
    if (h.pct_change) {
      std::string text = core::money_fmt::signed_pct_text(*h.pct_change, change_places);
      // The tone is read from the formatted text, so it follows the figure as displayed. It must
      // be taken before the text is moved into the cell on the next line.
      const CellTone tone = components::change_cell_tone(text);
      qoq = figure_cell(std::move(text), tone);
    }
    // Set last, because the assignment above replaces the whole cell and would drop it.
    qoq.sparkline = holder_sparkline(history, kind, h.holder);
    row.cells.push_back(std::move(qoq));
    table.rows.push_back(std::move(row));
  }
  return table;
}

// The pointers refer into the caller's span and are valid only as long as those transactions are.
// Sorting pointers spares copying the records.
std::vector<const core::InsiderTransaction*> recent_insider_transactions(
    std::span<const core::InsiderTransaction> transactions) {
  std::vector<const core::InsiderTransaction*> out;
  out.reserve(transactions.size());
  for (const core::InsiderTransaction& t : transactions) out.push_back(&t);
  std::stable_sort(out.begin(), out.end(),
                   [](const core::InsiderTransaction* a, const core::InsiderTransaction* b) {
                     // With a date missing on either side, a goes first only if it alone is dated;
                     // two undated entries compare as equal and stay in list order.
                     if (!a->date || !b->date) return a->date.has_value() && !b->date.has_value();
                     return *a->date > *b->date;
                   });
  // Cut after the sort, so the entries dropped are the oldest or undated ones and not merely the
  // last listed.
  if (out.size() > kInsiderTransactionsShown) out.resize(kInsiderTransactionsShown);
  return out;
}

std::optional<components::MiniTable> insider_transactions_table(
    const core::CompanyOverview& overview, std::optional<components::ContextMenuHost> context) {
  using components::CellTone;
  const std::vector<const core::InsiderTransaction*> recent =
      recent_insider_transactions(overview.insider_transactions);
  if (recent.empty()) return std::nullopt;
  components::MiniTable table;
  table.context_menu = std::move(context);
  table.label_header = "Insider";
  table.columns = {"Relation", "Description", "Shares", "Value", "Date"};
  table.label_width = 160;
  table.widths = std::vector<float>{120, 240, 80, 90, 96};
  // Only the description has a weight, as it holds the longest text; the other columns have none.
  table.weights = std::vector<float>{0, 2, 0, 0, 0};
  table.left_align = std::vector<bool>{true, true, false, false, false};
  for (const core::InsiderTransaction* t : recent) {
    components::MiniTableRow row;
    row.label = t->insider;
    row.cells.push_back(figure_cell(text(t->relation), CellTone::Muted));
    row.cells.push_back(figure_cell(t->text));
    row.cells.push_back(figure_cell(shares(t->shares)));
    row.cells.push_back(figure_cell(money(t->value, overview.currency)));
    row.cells.push_back(figure_cell(date(t->date), CellTone::Muted));
    table.rows.push_back(std::move(row));
  }
  return table;
}

// With the share count known, the float share is an optional second part. Without it the float
// share leads in a longer wording, "2.45% of float short", and the first check guarantees that it
// is set there.
std::optional<std::string> short_interest_headline(const std::optional<core::ShortInterest>& si) {
  if (!si || (!si->shares_short && !si->pct_float)) return std::nullopt;
  std::vector<std::string> parts;
  if (si->shares_short) {
    parts.push_back(ownership::compact_shares(*si->shares_short) + " short");
    if (si->pct_float) parts.push_back(core::money_fmt::pct_2dp(*si->pct_float) + " float");
  } else {
    parts.push_back(core::money_fmt::pct_2dp(*si->pct_float) + " of float short");
  }
  // Needs both the earlier count and its date, but not the current count, so the comparison can
  // also follow a float share alone.
  if (si->prior_month && si->prior_as_of)
    parts.push_back("vs " + ownership::compact_shares(*si->prior_month) + " prior (" +
                    month_day(*si->prior_as_of) + ")");
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += " \u00b7 ";
    out += parts[i];
  }
  return out;
}

// Expects the snapshots oldest first: the first one supplies the "since" date. The size check also
// ensures that there is a first one.
std::optional<ShortHistory> short_interest_history(ShortSnapshots snapshots) {
  if (snapshots.size() <= 2) return std::nullopt;
  ShortHistory h;
  h.points.reserve(snapshots.size());
  for (const auto& [d, n] : snapshots) h.points.push_back({date_x(d), static_cast<double>(n)});
  h.since = "since " + month_day_year(snapshots.front().first);
  return h;
}

// Both sparkline builders use this scale, on which neighbouring days lie 86,400 apart, so uneven
// gaps between snapshots are kept in the x values.
double date_x(core::Date date) { return static_cast<double>(charts::utc_midnight(date)); }

}  // namespace vek::app::security::research
