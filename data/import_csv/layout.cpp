/*
 * Works out which column of a table holds which field, and reads cells through that result.
 * Headers are normalized first, then matched against the names in the person's column map and
 * against tables of synonyms. The outcome is a ColumnAssignment, one optional column index per
 * field, which field_cell uses for each record and describe_header turns into a description of the
 * header. Separately, detect_preset names a known layout from a few telling headers. The tables
 * are constant, and no state is kept between calls.
 */
#include "data/import_csv/layout.h"

#include <algorithm>
#include <vector>

#include "core/unicode.h"
#include "data/import_csv/cells.h"

namespace vek::data::import_csv {

namespace {

// A field's public key and the header names it goes by, tried from first to last. The names are
// written in the form normalize_headers gives, since they are looked up among normalized keys.
struct FieldSynonyms {
  std::string_view key;
  std::span<const std::string_view> synonyms;
};

// The bare "date" stands last so that the more telling names are tried before it; the same goes
// for "type" among the actions and "price" among the prices.
constexpr std::string_view kDateSynonyms[] = {
    "trade date",   "run date",  "transaction date", "transactiondate", "tradedate",      "activity date",
    "process date", "date/time", "posted date",      "post date",       "effective date", "execution date",
    "entry date",   "date"};
constexpr std::string_view kSettleSynonyms[] = {"settlement date", "settle date", "settled date",
                                                "settlementdate"};
constexpr std::string_view kActionSynonyms[] = {
    "action",     "transaction type", "transactiontype", "activity type", "trans type", "transaction code",
    "trans code", "activity",         "transaction",     "event",         "type"};
constexpr std::string_view kSymbolSynonyms[] = {
    "symbol",       "ticker",      "ticker symbol", "security symbol",
    "symbol/cusip", "fund symbol", "sym",           "instrument"};
constexpr std::string_view kDescriptionSynonyms[] = {
    "security description", "investment name",         "security name", "fund name", "description",
    "description 1",        "transaction description", "security",      "name",      "memo"};
constexpr std::string_view kQuantitySynonyms[] = {"quantity",     "shares",           "qty",
                                                  "units",        "share quantity",   "number of shares",
                                                  "no of shares", "amount of shares", "shares/units"};
constexpr std::string_view kPriceSynonyms[] = {"share price", "unit price",      "price per share",
                                               "trade price", "execution price", "t price",
                                               "price/share", "cost price",      "price"};
constexpr std::string_view kAmountSynonyms[] = {"net amount",      "amount",      "total amount",
                                                "net cash amount", "cash amount", "proceeds",
                                                "total",           "net",         "net value"};
constexpr std::string_view kFeesSynonyms[] = {
    "commissions and fees", "fees & comm", "commission and fees", "comm/fee", "commission", "fees", "fee"};
constexpr std::string_view kAccountSynonyms[] = {"account number", "account no",   "account id",      "acct",
                                                 "account",        "account name", "account nickname"};
constexpr std::string_view kCurrencySynonyms[] = {"currency",     "currency code", "iso currency code",
                                                  "iso currency", "ccy",           "curr"};
// The total is tried before the plain "cost basis", and the vague "cost" last, because a holding
// stores the cost of the whole position.
constexpr std::string_view kCostBasisSynonyms[] = {"cost basis total", "cost basis", "total cost", "cost"};
constexpr std::string_view kValueSynonyms[] = {"current value", "market value", "total value",
                                               "mkt val",       "market val",   "value"};

// In CsvField order.
constexpr FieldSynonyms kFields[kCsvFieldCount] = {
    {"date", kDateSynonyms},       {"settledate", kSettleSynonyms},       {"action", kActionSynonyms},
    {"symbol", kSymbolSynonyms},   {"description", kDescriptionSynonyms}, {"quantity", kQuantitySynonyms},
    {"price", kPriceSynonyms},     {"amount", kAmountSynonyms},           {"fees", kFeesSynonyms},
    {"account", kAccountSynonyms}, {"currency", kCurrencySynonyms},       {"costbasis", kCostBasisSynonyms},
    {"value", kValueSynonyms},
};

// Holds when each of its headers is present, in whatever order and among whatever other columns.
struct PresetRule {
  std::span<const std::string_view> headers;
  std::string_view layout;
};
constexpr std::string_view kFidelityHistory[] = {"run date", "action", "symbol"};
constexpr std::string_view kFidelityPositions[] = {"account number", "account name", "cost basis total"};
constexpr std::string_view kSchwabHistory[] = {"date", "action", "fees & comm", "amount"};
constexpr std::string_view kSchwabPositions[] = {"symbol", "price change", "market value", "cost basis"};
constexpr std::string_view kEtradeHistory[] = {"transactiondate", "transactiontype", "securitytype"};
constexpr std::string_view kMerrillHistory[] = {"symbol/cusip", "trade date"};
constexpr std::string_view kVanguardHistory[] = {"account number", "trade date", "transaction type",
                                                 "net amount"};
constexpr std::string_view kVanguardPositions[] = {"account number", "investment name", "shares",
                                                   "total value"};
// The first rule that holds wins, so the order counts. A header with both "symbol/cusip" and
// "trade date" is settled by their rule before the later ones that also ask for "trade date" are
// looked at.
constexpr PresetRule kPresets[] = {
    {kFidelityHistory, "fidelity"}, {kFidelityPositions, "fidelity"}, {kSchwabHistory, "schwab"},
    {kSchwabPositions, "schwab"},   {kEtradeHistory, "etrade"},       {kMerrillHistory, "merrill"},
    {kVanguardHistory, "vanguard"}, {kVanguardPositions, "vanguard"},
};

// Returns a reference so that assign_column can fill the slot in place. The enum value is the
// index here as it is in kFields, so a new field needs its entry at the same position in both.
std::optional<size_t>& slot_of(ColumnAssignment& a, CsvField field) {
  return a.columns[static_cast<size_t>(field)];
}

// The fields filled from synonyms, in the order they choose: the settle date before the
// trade date, so a "Settlement Date" column is never taken as the date.
constexpr CsvField kSynonymOrder[] = {
    CsvField::SettleDate, CsvField::Date,      CsvField::Action, CsvField::Symbol, CsvField::Description,
    CsvField::Quantity,   CsvField::Price,     CsvField::Amount, CsvField::Fees,   CsvField::Account,
    CsvField::Currency,   CsvField::CostBasis, CsvField::Value};

}  // namespace

std::string_view field_key(CsvField field) { return kFields[static_cast<size_t>(field)].key; }

namespace layout {

// Works in two passes: the columns the map names, then the synonyms. Both share the taken flags,
// which mark columns already given to a field, so the map's choices must be made first. An
// unreviewed map equal to the defaults skips the first pass and leaves everything to the synonyms.
ColumnAssignment assign_columns(std::span<const std::string> header, const core::CsvColumnMap& map) {
  const std::vector<std::string> keys = normalize_headers(header);
  std::vector<bool> taken(keys.size(), false);
  ColumnAssignment a;
  if (map.reviewed || map != core::CsvColumnMap::defaults()) {
    const std::pair<CsvField, const std::optional<std::string>> named[] = {
        {CsvField::Symbol, map.ticker},          {CsvField::Action, map.kind},
        {CsvField::Quantity, map.quantity},      {CsvField::Price, map.price},
        {CsvField::Amount, map.amount},          {CsvField::Date, map.date},
        {CsvField::SettleDate, map.settle_date}, {CsvField::Account, map.account},
        {CsvField::Currency, map.currency},      {CsvField::Description, map.memo},
    };
    for (const auto& [field, name] : named)
      if (name) assign_column(keys, slot_of(a, field), *name, taken);
  }
  // A map the person set in the review says which columns are read, even one whose names are
  // all the defaults: a field it names no column for stays off, the description too unless
  // the map names its memo column (a column left at "Ignore" names no security). A map that
  // differs only in its date format is no review of the columns.
  core::CsvColumnMap columns_only = map;
  // The date format is set to its default in a copy, so that the comparison below sees a
  // difference in the column names alone.
  columns_only.date_format = core::CsvColumnMap::defaults().date_format;
  const bool reviewed = map.reviewed || columns_only != core::CsvColumnMap::defaults();
  for (CsvField field : kSynonymOrder) {
    // Fees, cost basis and value are not among the names taken from the map, so synonyms are their
    // only source even after a review. With a reviewed map that names just ticker, quantity and
    // date, an "action" column stays unread while a "fees" column is still found.
    if (reviewed && field != CsvField::Fees && field != CsvField::CostBasis && field != CsvField::Value)
      continue;
    for (std::string_view synonym : kFields[static_cast<size_t>(field)].synonyms)
      assign_column(keys, slot_of(a, field), synonym, taken);
  }
  return a;
}

// The name returned points at constant text and stays valid after the header is gone. An empty
// header matches no rule, as each rule asks for at least two names.
std::optional<std::string_view> detect_preset(std::span<const std::string> header) {
  const std::vector<std::string> keys = normalize_headers(header);
  for (const PresetRule& rule : kPresets) {
    const bool holds = std::ranges::all_of(
        rule.headers, [&](std::string_view h) { return std::ranges::find(keys, h) != keys.end(); });
    if (holds) return rule.layout;
  }
  return std::nullopt;
}

core::StatementHeader describe_header(const ColumnAssignment& assignment,
                                      std::span<const std::string> header) {
  core::StatementHeader out;
  out.columns.assign(header.begin(), header.end());
  // Runs parallel to the columns, with nothing where no field reads the column. For "symbol",
  // "shares", "note" with symbol at 0 and quantity at 1, the fields are "symbol", "quantity" and
  // none.
  out.fields.assign(header.size(), std::nullopt);
  for (size_t f = 0; f < kCsvFieldCount; ++f)
    if (const auto column = assignment.columns[f]; column && *column < out.fields.size())
      out.fields[*column] = std::string(kFields[f].key);
  return out;
}

}  // namespace layout

std::string_view field_cell(std::span<const std::string> record, const ColumnAssignment& assignment,
                            CsvField field) {
  const auto column = assignment[field];
  // A field without a column and a record too short to reach it both give an empty text, so
  // callers handle them like a blank cell: with value at column 7, a record of five cells has
  // none. Otherwise the result points into the record and must not outlive it.
  if (!column || *column >= record.size()) return {};
  return core::unicode::trim(record[*column]);
}

}  // namespace vek::data::import_csv
