/*
 * Converts the core's comparison table and its derivations into the agent's records. Both
 * conversions take their source by value and move strings and vectors out of it, so a caller that
 * still needs the source must pass a copy. Rows, cells and per-column lists keep their order,
 * because they are matched up by position.
 */
#include "agent/dto/compare.h"

#include <utility>

#include "core/currency.h"

namespace vek::agent::dto {

DerivationDto DerivationDto::from_derivation(vek::core::Derivation d) {
  DerivationDto out;
  out.label = std::move(d.label);
  out.formula = std::move(d.formula);
  out.inputs.reserve(d.inputs.size());
  // The braces fill name, value, source and as-of by position, so this order has to follow
  // `DerivationInputDto`.
  for (auto& in : d.inputs)
    out.inputs.push_back(
        {std::move(in.name), std::move(in.value), std::move(in.source), std::move(in.as_of)});
  out.note = std::move(d.note);
  return out;
}

CompTableDto CompTableDto::from_table(vek::core::CompTemplate tmpl, vek::core::CompTable table) {
  CompTableDto out;
  out.template_id.text = std::string(tmpl.id());
  out.columns = std::move(table.columns);
  out.rows.reserve(table.rows.size());
  for (auto& row : table.rows) {
    CompRowDto r;
    r.ticker = std::move(row.ticker);
    r.name = std::move(row.name);
    r.is_subject = row.is_subject;
    r.currency = std::string(vek::core::code(row.currency));
    r.cells.reserve(row.cells.size());
    for (auto& cell : row.cells) {
      CompCellDto c;
      c.value = std::move(cell.value);
      c.rank = cell.rank;
      c.rank_of = cell.rank_of;
      // The check must come before the dereference; a cell without provenance keeps an empty
      // `derivation`.
      if (cell.derivation) c.derivation = DerivationDto::from_derivation(std::move(*cell.derivation));
      r.cells.push_back(std::move(c));
    }
    out.rows.push_back(std::move(r));
  }
  out.min = std::move(table.min);
  out.median = std::move(table.median);
  out.avg = std::move(table.avg);
  out.max = std::move(table.max);
  // A column without a currency still gets an entry, since skipping it would shift later columns.
  // With {none, USD} the result is {null, "USD"}.
  for (const std::optional<vek::core::Currency>& in : table.rank_currency)
    out.summary_currency.push_back(in ? std::optional<std::string>(vek::core::code(*in)) : std::nullopt);
  for (const size_t n : table.left_out) out.summary_left_out.push_back(static_cast<uint32_t>(n));
  return out;
}

}  // namespace vek::agent::dto
