/*
 * Holds the nested records of a company comparison, from the whole answer down to tables, rows,
 * cells and the inputs behind a single value. The word lists at the top bound the text fields that
 * take one of a fixed set of values. Within a table, position ties the parts together: a cell, its
 * heading and its summary entries share one column index. Each record lists its fields once, in a
 * template that a visitor walks, and nested records are reached through their parents' fields.
 */
#pragma once
// The compare_companies answer: one ranked table per template over the resolved peers,
// each cell with its provenance where the comparables builder gives one, an optional
// valuation-versus-growth scatter, and the peers that were left out. Values travel as
// decimal texts; ranks are the only numbers. Only `scatter` is left out when absent.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/tools/record.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/fundamentals/comps.h"

namespace vek::agent::dto {

// The arrays are `inline constexpr`, so the translation units that include this header share one
// object, which can serve as the template argument of `record::OneOf`.
inline constexpr std::array<std::string_view, 3> kPeerSourceWords = {"tickers", "tag", "related"};
// `CompTableDto::from_table` stores the core template's id as text, so a template added to the
// core needs its id in this list as well.
inline constexpr std::array<std::string_view, 4> kTemplateWords = {"trading_multiples", "growth",
                                                                   "profitability", "leverage"};
// Either axis takes any of the seven keys, so both publish all of them.
inline constexpr std::array<std::string_view, 7> kScatterAxisWords = {
    "rev_cagr_3y", "rev_yoy", "eps_growth", "tev_ebitda", "pe", "ps", "tev_rev"};
// The cap, and every error code a peer's fetch can be refused with.
inline constexpr std::array<std::string_view, 14> kSkipReasonWords = {
    "not_found",      "not_an_operating_company", "peer_cap",       "app_unreachable",
    "agent_disabled", "capability_disabled",      "conflict",       "invalid_params",
    "db_busy",        "network_offline",          "upstream_error", "rate_limited",
    "timeout",        "payload_too_large"};

// One operand of a formula. `value` is display text rather than a decimal, so it is for reading
// and not for calculating again.
struct DerivationInputDto {
  std::string name;
  std::string value;
  // Source and date are optional separately: an input can name its origin without giving a date.
  std::optional<std::string> source;
  std::optional<std::string> as_of;

  static constexpr record::RecordInfo kRecord{"DerivationInputDto",
                                              "vek_agent::dto::financials::DerivationInputDto",
                                              "One named input behind a derived value: `value` as the window "
                                              "shows it, an\namount in its row's `currency`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("name", s.name);
    v.field("value", s.value);
    v.field("source", s.source, "Where the input came from, e.g. `Yahoo` or `EDGAR 0000320193-25-000073`.");
    v.field("as_of", s.as_of);
  }
};

// Explains one value as a label, a formula and the operands that go into it. The formula is text
// and nothing here evaluates it.
struct DerivationDto {
  std::string label;
  std::string formula;
  std::vector<DerivationInputDto> inputs;
  std::optional<std::string> note;

  static constexpr record::RecordInfo kRecord{"DerivationDto", "vek_agent::dto::financials::DerivationDto",
                                              "Provenance for one displayed value."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("label", s.label);
    v.field("formula", s.formula);
    v.field("inputs", s.inputs);
    v.field("note", s.note);
  }

  // Consumes `d`; pass it with `std::move` unless the caller still needs it.
  static DerivationDto from_derivation(vek::core::Derivation d);
};

// One value with its place in the column. All members are optional, so a cell with no figure still
// holds its slot in the row.
struct CompCellDto {
  std::optional<vek::core::Decimal> value;
  // By the published rule the values 30, 20 and 20 get the ranks 1, 2 and 2, each with a `rank_of`
  // of 3. A high rank means a large value, not a good one: for debt ratios, first place is the
  // most indebted company.
  std::optional<uint32_t> rank;
  std::optional<uint32_t> rank_of;
  std::optional<DerivationDto> derivation;

  static constexpr record::RecordInfo kRecord{
      "CompCellDto", "vek_agent::dto::financials::CompCellDto",
      "One comp-table cell: an amount column's `value` is in its row's `currency`."};
  // `derivation` is itself a record, so a visitor that goes into nested records also meets the
  // formula and its inputs here.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("value", s.value);
    v.field("rank", s.rank,
            "1-based rank within the column, largest value first, and the count of\nranked rows. Ties share "
            "a rank.");
    v.field("rank_of", s.rank_of);
    v.field("derivation", s.derivation,
            "How the value was derived, when provenance is available: the formula\nand its named inputs with "
            "sources.");
  }
};

// One company's line in the table. The currency belongs to the row because companies in one table
// can report in different ones.
struct CompRowDto {
  std::string ticker;
  std::string name;
  // Defaults to false, and a table may have no row where it is true, as when the peer set has no
  // subject.
  bool is_subject = false;
  std::string currency;
  // `cells[i]` belongs to `columns[i]` of the enclosing table; dropping an empty cell would put
  // later values under the wrong heading.
  std::vector<CompCellDto> cells;

  static constexpr record::RecordInfo kRecord{"CompRowDto", "vek_agent::dto::financials::CompRowDto",
                                              "One row of a comp table."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("name", s.name);
    v.field("is_subject", s.is_subject, "True for the ticker the comparison is centered on.");
    v.field("currency", s.currency,
            "ISO 4217 code of this company's amount cells (Mkt Cap): its own; ratios have none.");
    v.field("cells", s.cells, "One cell per column, in `columns` order.");
  }
};

// Columns, rows and summaries of one template. The summary vectors run in parallel to `columns`,
// so a column added, removed or moved must change in all of them and in each row's cells.
struct CompTableDto {
  // Named `template_id` because `template` is a C++ keyword; the published field name is still
  // `template`.
  record::OneOf<kTemplateWords> template_id;
  std::vector<std::string> columns;
  std::vector<CompRowDto> rows;
  // Summaries cover the peers and leave out the subject. With a subject at 100 and peers at 10, 20
  // and 60, the column gives min 10, median 20, avg 30 and max 60. An entry is empty when the
  // column has nothing to sum up.
  std::vector<std::optional<vek::core::Decimal>> min;
  std::vector<std::optional<vek::core::Decimal>> median;
  std::vector<std::optional<vek::core::Decimal>> avg;
  std::vector<std::optional<vek::core::Decimal>> max;
  // Amounts in different currencies cannot be ranked together, so this names the one that was
  // used; an empty entry marks a ratio column.
  std::vector<std::optional<std::string>> summary_currency;
  // For a subject and two peers in USD and one peer in EUR, the market cap entry is 1, while ratio
  // columns still count all four companies.
  std::vector<uint32_t> summary_left_out;

  static constexpr record::RecordInfo kRecord{
      "CompTableDto", "vek_agent::dto::financials::CompTableDto",
      "One rendered comp table: a template's columns, its ranked rows, and its\ncolumn-wise summary rows."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("template", s.template_id,
            "Template id: `trading_multiples`, `growth`, `profitability`, or\n`leverage`.");
    v.field("columns", s.columns);
    v.field("rows", s.rows);
    v.field(
        "min", s.min,
        "Column-wise summaries over the peers' non-empty cells: the subject's own\nrow is left out (a "
        "comparison without a subject sums up every row); an amount\ncolumn sums up only the companies in "
        "`summary_currency`.");
    v.field("median", s.median);
    v.field("avg", s.avg);
    v.field("max", s.max);
    v.field("summary_currency", s.summary_currency,
            "Per column, the currency code an amount column (Mkt Cap) ranks and sums up\nin: the subject's, "
            "else the one most companies share; null for ratios.");
    v.field("summary_left_out", s.summary_left_out,
            "Per column, how many companies have an amount in another currency and so\nare left out of its "
            "ranks and summaries.");
  }

  // Takes the template separately from the table and uses it only for the id; the two must belong
  // together, as nothing here compares them.
  static CompTableDto from_table(vek::core::CompTemplate tmpl, vek::core::CompTable table);
};

// One company on the chart. Both coordinates are plain decimals, not optionals, so a company
// lacking either figure has no valid point.
struct ScatterPointDto {
  std::string ticker;
  std::string name;
  bool is_subject = false;
  vek::core::Decimal x;
  vek::core::Decimal y;

  static constexpr record::RecordInfo kRecord{
      "ScatterPointDto", "vek_agent::dto::financials::ScatterPointDto", "One plotted scatter point."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("name", s.name);
    v.field("is_subject", s.is_subject);
    v.field("x", s.x);
    v.field("y", s.y);
  }
};

// The axis words say what each point's `x` and `y` measure; without them the coordinates have no
// meaning.
struct ScatterDto {
  record::OneOf<kScatterAxisWords> x_axis;
  record::OneOf<kScatterAxisWords> y_axis;
  std::vector<ScatterPointDto> points;

  static constexpr record::RecordInfo kRecord{"ScatterDto", "vek_agent::dto::financials::ScatterDto",
                                              "Valuation-versus-growth scatter for the same peer set."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("x_axis", s.x_axis, "Growth axis plotted on x, e.g. `rev_cagr_3y`.");
    v.field("y_axis", s.y_axis, "Valuation axis plotted on y, e.g. `tev_ebitda`.");
    v.field("points", s.points);
  }
};

// Records a requested peer that is not in the tables, so that a shorter table can be explained.
// `reason` is a word for programs to test, `message` is text for a reader.
struct SkippedPeerDto {
  std::string ticker;
  record::OneOf<kSkipReasonWords> reason;
  std::string message;

  static constexpr record::RecordInfo kRecord{"SkippedPeerDto", "vek_agent::dto::financials::SkippedPeerDto",
                                              "One requested peer that did not make the table."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ticker", s.ticker);
    v.field("reason", s.reason, "`not_found`, `not_an_operating_company`, or `peer_cap`.");
    v.field("message", s.message);
  }
};

// The complete answer. Tables share one peer set, and a ticker that was dropped shows up in
// `skipped` instead of disappearing silently.
struct CompareDto {
  // An empty string, not null, says that there is no subject; in that case the summaries take in
  // every row.
  std::string subject;
  record::OneOf<kPeerSourceWords> peer_source;
  std::vector<std::string> peers;
  std::vector<CompTableDto> tables;
  std::optional<ScatterDto> scatter;
  std::vector<SkippedPeerDto> skipped;
  // The braces value-initialize the instant, so a default-built answer does not hold an
  // indeterminate time.
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{"CompareDto", "vek_agent::dto::financials::CompareDto",
                                              "`compare_companies` output."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("subject", s.subject,
            "The ticker the tables are centered on; empty for a peer set with no\ndesignated subject (a tag "
            "or an ad hoc list).");
    v.field("peer_source", s.peer_source, "How the peer set was resolved: `tickers`, `tag`, or `related`.");
    v.field("peers", s.peers, "The tickers actually compared, subject first.");
    v.field("tables", s.tables, "One table per requested template, in the registry's order.");
    // The empty braces stand in for the description, so that the fourth argument can be given. A
    // missing scatter leaves no key at all, whereas other absent values are written as null.
    v.field("scatter", s.scatter, {}, record::Absent::Omit);
    v.field("skipped", s.skipped,
            "Requested tickers left out, with why: an unresolvable symbol, an\noverview the upstream never "
            "returned, or the 12-peer cap.");
    v.field("as_of", s.as_of);
  }
};

}  // namespace vek::agent::dto
