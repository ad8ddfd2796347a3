#include "data/import_ofx/reader.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "data/import/figures.h"
#include "data/import/statement_file.h"
#include "data/import_commit/basis_rebuild.h"
#include "data/import_ofx/log_target.h"
#include "data/import_ofx/scan.h"
#include "data/import_ofx/values.h"
#include "data/sha256.h"
#include "data/text_decode.h"
#include "log/log.h"

namespace vek::data::import_ofx {

namespace {

using core::Decimal;
using core::TransactionKind;

constexpr size_t kKeptWarnings = 25;
constexpr std::string_view kTruncated = "the file ends before its statement does";
constexpr std::string_view kNoStatement = "no statement found in this file";

// The transaction aggregates, in the order their rows are listed within a statement.
constexpr std::array<std::string_view, 21> kAggregates = {
    "BUYSTOCK",  "BUYMF",    "BUYOTHER",       "BUYDEBT",    "BUYOPT",   "SELLSTOCK",   "SELLMF",
    "SELLOTHER", "SELLDEBT", "SELLOPT",        "INCOME",     "REINVEST", "INVBANKTRAN", "TRANSFER",
    "JRNLSEC",   "JRNLFUND", "MARGININTEREST", "INVEXPENSE", "RETOFCAP", "SPLIT",       "CLOSUREOPT",
};

struct Statement {
  std::string account;
  std::optional<std::string> broker_id;
  std::string_view block;
  core::Currency currency = core::Currency::USD;
  bool currency_stated = false;              // the file named it rather than leaving the fallback
  std::optional<core::LocalDateTime> as_of;  // the statement's DTASOF, when it reads
};

std::string upper_value(std::string_view block, std::string_view name) {
  return core::unicode::ascii_upper(element_value(block, name).value_or(""));
}

TransactionKind kind_of(std::string_view aggregate, std::string_view block) {
  if (aggregate.find("BUY") != std::string_view::npos) return TransactionKind::Buy;
  if (aggregate.find("SELL") != std::string_view::npos) return TransactionKind::Sell;
  if (aggregate == "INCOME") {
    return upper_value(block, "INCOMETYPE") == "INTEREST" ? TransactionKind::Interest
                                                          : TransactionKind::Dividend;
  }
  if (aggregate == "INVBANKTRAN") {
    const std::string type = upper_value(block, "TRNTYPE");
    if (type == "SRVCHG" || type == "FEE") return TransactionKind::Fee;
    if (type == "INT") return TransactionKind::Interest;
    if (type == "DIV") return TransactionKind::Dividend;
    return TransactionKind::Transfer;
  }
  if (aggregate == "TRANSFER") return TransactionKind::Transfer;
  if (aggregate == "MARGININTEREST" || aggregate == "INVEXPENSE") return TransactionKind::Fee;
  if (aggregate == "RETOFCAP") return TransactionKind::Dividend;
  return TransactionKind::Other;  // JRNLSEC, JRNLFUND, SPLIT, CLOSUREOPT
}

// The decimal fields of one transaction block. A field the block lacks is none; one it has
// that does not read as a plain decimal (an empty one included) is remembered, so the row
// is skipped instead of carrying a zero the file never said.
class DecimalFields {
 public:
  explicit DecimalFields(std::string_view block) : block_(block) {}

  std::optional<Decimal> get(std::string_view name) {
    const auto value = element_value(block_, name);
    if (value) {
      if (auto parsed = parse_decimal(*value)) return parsed;
    } else if (!has_element(block_, name)) {
      return std::nullopt;
    }
    if (!unreadable_) unreadable_ = std::string(name) + " " + import::quoted_value(value.value_or(""));
    return std::nullopt;
  }

  // TOTAL, or TRNAMT when the block has no TOTAL.
  std::optional<Decimal> total() { return get(has_element(block_, "TOTAL") ? "TOTAL" : "TRNAMT"); }

  // The first field that was there but could not be read, with its value.
  const std::optional<std::string>& unreadable() const { return unreadable_; }

 private:
  std::string_view block_;
  std::optional<std::string> unreadable_;
};

// The aggregates a security list describes its securities in, and what each says it is.
constexpr std::array<std::pair<std::string_view, core::SecurityType>, 5> kSecurityAggregates = {{
    {"MFINFO", core::SecurityType::MutualFund},
    {"STOCKINFO", core::SecurityType::Stock},
    {"DEBTINFO", core::SecurityType::Bond},
    {"OPTINFO", core::SecurityType::Option},
    {"OTHERINFO", core::SecurityType::Other},
}};

struct KindSpan {
  std::string_view block;
  core::SecurityType kind;
};

// The kind of the aggregate that holds a SECINFO, by where it lies in the document.
std::optional<core::SecurityType> kind_around(const std::vector<KindSpan>& spans, std::string_view info) {
  for (const KindSpan& span : spans) {
    if (info.data() >= span.block.data() &&
        info.data() + info.size() <= span.block.data() + span.block.size())
      return span.kind;
  }
  return std::nullopt;
}

SecInfoMap security_list(std::string_view document) {
  std::vector<KindSpan> spans;
  for (const auto& [aggregate, kind] : kSecurityAggregates)
    for (std::string_view block : elements(document, aggregate)) spans.push_back({block, kind});
  SecInfoMap out;
  for (std::string_view info : elements(document, "SECINFO")) {
    auto unique_id = element_value(info, "UNIQUEID");
    if (!unique_id) continue;
    SecInfo sec{*unique_id, element_value(info, "TICKER").value_or(*unique_id),
                element_value(info, "SECNAME"), kind_around(spans, info)};
    out.insert_or_assign(*unique_id, std::move(sec));
  }
  // SHPERCTRCT sits beside the SECINFO of an option, in its OPTINFO.
  for (std::string_view option : elements(document, "OPTINFO")) {
    const auto unique_id = element_value(option, "UNIQUEID");
    const auto shares = element_value(option, "SHPERCTRCT");
    if (!unique_id || !shares) continue;
    const auto it = out.find(*unique_id);
    const auto n = Decimal::parse_plain(core::unicode::trim(*shares));
    if (it != out.end() && n && n->is_positive()) it->second.shares_per_contract = *n;
  }
  return out;
}

// The document's currency, and whether the file named it.
std::pair<core::Currency, bool> document_currency(std::string_view document) {
  auto code = element_value(document, "CURDEF");
  if (!code) code = element_value(document, "CURRENCY");
  if (!code) return {core::Currency::USD, false};
  if (auto currency = core::parse_currency(*code)) return {*currency, true};
  log::warn(kLogTarget, "unrecognized ofx currency code; falling back", {{"code", *code}});
  return {core::Currency::USD, false};
}

std::vector<Statement> statements_of(std::string_view document) {
  std::vector<std::string_view> blocks = elements(document, "INVSTMTRS");
  if (blocks.empty()) blocks.push_back(document);
  std::vector<Statement> out;
  for (std::string_view block : blocks) {
    Statement st;
    st.block = block;
    std::optional<std::string> account;
    if (auto from = elements(block, "INVACCTFROM"); !from.empty()) {
      account = element_value(from.front(), "ACCTID");
      st.broker_id = element_value(from.front(), "BROKERID");
    }
    if (!account) account = element_value(block, "ACCTID");
    if (!st.broker_id) st.broker_id = element_value(block, "BROKERID");
    st.account = account.value_or("");
    const auto own = element_value(block, "CURDEF");
    const auto parsed = own ? core::parse_currency(*own) : std::nullopt;
    std::tie(st.currency, st.currency_stated) =
        parsed ? std::pair(*parsed, true) : document_currency(document);
    if (const auto stated = element_value(block, "DTASOF")) st.as_of = parse_ofx_date(*stated);
    out.push_back(std::move(st));
  }
  return out;
}

// FITIDs that appear in two or more statements: their references carry the account.
std::set<std::string, std::less<>> shared_fitids(const std::vector<Statement>& statements) {
  std::map<std::string, std::set<size_t>, std::less<>> seen;
  for (size_t i = 0; i < statements.size(); ++i) {
    for (std::string_view aggregate : kAggregates) {
      for (std::string_view block : elements(statements[i].block, aggregate)) {
        if (auto fitid = element_value(block, "FITID")) seen[*fitid].insert(i);
      }
    }
  }
  std::set<std::string, std::less<>> shared;
  for (auto& [fitid, where] : seen) {
    if (where.size() >= 2) shared.insert(fitid);
  }
  return shared;
}

// Rows become transactions keyed by their reference, and the store updates a row it finds
// by key: a FITID a broker repeats must not make one row overwrite another, so later
// repeats of a reference get "#2", "#3", … (the same on every read of the same file).
class References {
 public:
  std::string take(const std::string& reference) {
    if (taken_.insert(reference).second) return reference;
    // Every suffix below the next one to try is taken, and a taken reference stays taken,
    // so the search goes on where the last repeat left it: a file of one FITID stays linear.
    int& n = next_suffix_.try_emplace(reference, 2).first->second;
    for (;; ++n) {
      std::string candidate = reference + "#" + std::to_string(n);
      if (taken_.insert(candidate).second) {
        ++n;
        return candidate;
      }
    }
  }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> next_suffix_;
};

class Reader {
 public:
  Reader(std::string_view document, core::LocalDateTime now)
      : document_(document), now_(now), securities_(security_list(document)) {}

  void read(core::ParsedStatement& out) {
    note_bank_statements();
    const std::vector<Statement> statements = statements_of(document_);
    shared_ = shared_fitids(statements);
    // The first statement's currency names the file's, as its first account comes first.
    if (!statements.empty() && statements.front().currency_stated) out.currency = statements.front().currency;
    for (const Statement& st : statements) {
      if (!st.account.empty() &&
          std::find(out.accounts.begin(), out.accounts.end(), st.account) == out.accounts.end()) {
        out.accounts.push_back(st.account);
        out.account_details.push_back(account_of(st));
      }
      for (std::string_view aggregate : kAggregates) {
        for (std::string_view block : elements(st.block, aggregate))
          read_transaction(st, aggregate, block, out.rows);
      }
      for (std::string_view position : elements(st.block, "INVPOS")) read_position(st, position, out);
    }
    import_commit::combine_positions(out.holdings);
    import_commit::price_by_market_value(out.holdings);
    import_commit::rebuild_cost_basis(out.rows, out.holdings);
    list_symbols(out);
    out.skipped = warnings_.size() - kept_with_warning_ + unread_rows_;
    if (warnings_.size() > kKeptWarnings) {
      out.more_warnings = warnings_.size() - kKeptWarnings;
      warnings_.resize(kKeptWarnings);
    }
    out.warnings = std::move(warnings_);
  }

 private:
  void warn(std::string text) { warnings_.push_back(std::move(text)); }

  // Bank and card statements hold no investments: their transactions are not read, and
  // the reader says so instead of finding nothing.
  void note_bank_statements() {
    if (has_element(document_, "INVSTMTRS")) return;
    for (std::string_view aggregate : {std::string_view("STMTRS"), std::string_view("CCSTMTRS")}) {
      for (std::string_view block : elements(document_, aggregate)) {
        const size_t count = elements(block, "STMTTRN").size();
        warn("ofx: a bank statement (" + std::string(aggregate) + ") holds no investments; its " +
             std::to_string(count) + (count == 1 ? " transaction is" : " transactions are") +
             " not imported");
        ++kept_with_warning_;  // the one warning stands for every transaction left out
        unread_rows_ += count;
      }
    }
  }

  // The broker, the kind of plan and the cash balance the statement reports.
  core::StatementAccount account_of(const Statement& st) {
    core::StatementAccount out;
    out.key = st.account;
    out.broker_id = st.broker_id;
    if (has_element(st.block, "INV401KBAL") || has_element(st.block, "INV401K"))
      out.account_type = core::AccountType::Plan401k;
    out.cash_currency = st.currency;
    if (st.currency_stated) out.currency = st.currency;
    for (std::string_view balance : elements(st.block, "INVBAL")) {
      if (!has_element(balance, "AVAILCASH")) continue;
      const auto text = element_value(balance, "AVAILCASH");
      if (auto cash = text ? parse_decimal(*text) : std::nullopt)
        out.cash = *cash;
      else
        out.unreadable_figures.push_back(import::unreadable_cash_text(text.value_or("")));
      break;
    }
    return out;
  }

  void read_transaction(const Statement& st, std::string_view aggregate, std::string_view block,
                        std::vector<core::StatementRow>& rows) {
    // Every refusal of the block says the cash its amount would have moved: the account's
    // cash is short by it.
    auto skip = [&](const std::string& text) {
      const auto amount = element_value(block, has_element(block, "TOTAL") ? "TOTAL" : "TRNAMT");
      const auto value = amount ? parse_decimal(*amount) : std::nullopt;
      warn(text + (value && !value->is_zero() ? import::amount_not_imported_text(*amount) : std::string()));
    };
    const auto fitid = element_value(block, "FITID");
    if (!fitid) {
      skip("ofx: skipping " + std::string(aggregate) + " row with no FITID");
      return;
    }
    std::string_view date_field = "DTTRADE";
    auto traded = element_value(block, date_field);
    if (!traded) traded = element_value(block, date_field = "DTPOSTED");
    const auto trade_at = traded ? parse_ofx_date(*traded) : std::nullopt;
    if (!trade_at) {
      skip("ofx: skipping FITID " + *fitid + " (" + std::string(aggregate) + ") with " +
           (traded ? "an unreadable " + std::string(date_field) + " " + import::quoted_value(*traded)
                   : std::string("no date")));
      return;
    }
    core::StatementRow row;
    row.account = st.account;
    row.trade_date = core::local_date(*trade_at);
    if (auto settle = element_value(block, "DTSETTLE")) {
      if (auto at = parse_ofx_date(*settle)) row.settle_date = core::local_date(*at);
    }
    row.currency = resolve_currency(block, st.currency);
    row.memo = element_value(block, "MEMO").value_or(element_value(block, "NAME").value_or(""));
    const std::string reference = shared_.contains(*fitid) ? st.account + ":" + *fitid : *fitid;
    DecimalFields fields(block);
    auto unreadable = [&] {
      if (!fields.unreadable()) return false;
      skip("ofx: skipping FITID " + *fitid + " (" + std::string(aggregate) + ") with an unreadable " +
           *fields.unreadable());
      return true;
    };

    if (aggregate == "REINVEST") {
      const auto total_given = fields.total();
      const Decimal units = fields.get("UNITS").value_or(Decimal{});
      const Decimal price = fields.get("UNITPRICE").value_or(Decimal{});
      if (unreadable()) return;
      const Decimal total = total_given.value_or(Decimal{});
      row.symbol = symbol_or_cash(block);
      core::StatementRow income = row;
      income.reference = references_.take(reference);
      income.kind = kind_of("INCOME", block);
      income.amount = -total.abs();
      core::StatementRow purchase = row;
      purchase.reference = references_.take(reference + "-reinvest");
      purchase.kind = TransactionKind::Buy;
      purchase.quantity = units.abs();
      purchase.price = price;
      purchase.amount = total.abs();
      rows.push_back(std::move(income));
      rows.push_back(std::move(purchase));
      return;
    }
    if (aggregate == "TRANSFER") {
      const std::optional<Decimal> units_read = in_shares(block, fields.get("UNITS").value_or(Decimal{}));
      if (!units_read) {
        skip("ofx: skipping FITID " + *fitid + " (TRANSFER) with units out of range");
        return;
      }
      const Decimal units = *units_read;
      const std::optional<Decimal> average_cost = fields.get("AVGCOSTBASIS");
      const std::optional<Decimal> price = fields.get("UNITPRICE");
      if (unreadable()) return;
      row.symbol = symbol_or_cash(block);
      row.kind = TransactionKind::Transfer;
      row.quantity = upper_value(block, "TFERACTION") == "OUT" ? -units.abs() : units.abs();
      if (!units.is_zero()) row.price = price.value_or(Decimal{}).abs();
      // Shares moved in carry the cost the statement gives them, stored as the amount the
      // lots read it from: their average cost, else their price; none when it gives neither.
      if (row.quantity.is_positive()) {
        const std::optional<Decimal> each = average_cost ? average_cost : price;
        if (each) {
          const std::optional<Decimal> basis = units.abs().checked_mul(each->abs());
          if (!basis) {
            skip("ofx: skipping FITID " + *fitid + " (TRANSFER) with a cost basis out of range");
            return;
          }
          row.amount = -*basis;
        }
      }
      row.reference = references_.take(reference);
      rows.push_back(std::move(row));
      return;
    }

    row.kind = kind_of(aggregate, block);
    Decimal units;
    std::optional<Decimal> new_units, old_units;
    if (aggregate == "SPLIT") {
      new_units = fields.get("NEWUNITS");
      old_units = fields.get("OLDUNITS");
    } else {
      const std::optional<Decimal> shares = in_shares(block, fields.get("UNITS").value_or(Decimal{}));
      if (!shares) {
        skip("ofx: skipping FITID " + *fitid + " (" + std::string(aggregate) + ") with units out of range");
        return;
      }
      units = *shares;
    }
    const Decimal price = fields.get("UNITPRICE").value_or(Decimal{});
    auto total = fields.total();
    if (unreadable()) return;
    if (aggregate == "SPLIT") {
      if (new_units && old_units) {
        const auto change = new_units->checked_sub(*old_units);
        if (!change) {
          skip("ofx: skipping FITID " + *fitid + " (SPLIT) with a unit change out of range");
          return;
        }
        units = *change;
      }
    }
    const bool trade = row.kind == TransactionKind::Buy || row.kind == TransactionKind::Sell;
    if (!total) {
      total = Decimal{};
      if (trade && !units.is_zero() && !price.is_zero()) {
        total = units.checked_mul(price);
        if (!total) {
          skip("ofx: skipping FITID " + *fitid + " (" + std::string(aggregate) +
               ") with an amount out of range");
          return;
        }
      }
    }
    row.symbol = resolve_symbol(block, securities_, symbols_);
    if (!trade && row.symbol.empty()) row.symbol = "CASH";
    row.price = price;
    switch (row.kind) {
      case TransactionKind::Buy:
        row.quantity = units.abs();
        row.amount = total->abs();
        break;
      case TransactionKind::Sell:
        row.quantity = -units.abs();
        row.amount = -total->abs();
        break;
      case TransactionKind::Dividend:
      case TransactionKind::Interest:
        row.quantity = units.abs();
        row.amount = -total->abs();
        break;
      case TransactionKind::Fee:
        row.quantity = units.abs();
        row.amount = total->abs();
        break;
      default:
        row.quantity = units;
        row.amount = -*total;
        break;
    }
    row.reference = references_.take(reference);
    rows.push_back(std::move(row));
  }

  // An option's units are contracts and its unit price a share's: its quantity is kept in
  // shares (units times the shares a contract holds, 100 when the file does not say), so the
  // quantity times the price is what the statement says the position and the trade are worth.
  Decimal shares_per_unit(std::string_view block) const {
    const auto unique_id = element_value(block, "UNIQUEID");
    if (!unique_id) return Decimal(1);
    const auto it = securities_.find(*unique_id);
    if (it == securities_.end() || it->second.kind != core::SecurityType::Option) return Decimal(1);
    return it->second.shares_per_contract.value_or(Decimal(100));
  }
  std::optional<Decimal> in_shares(std::string_view block, const Decimal& units) const {
    return units.checked_mul(shares_per_unit(block));
  }

  std::string symbol_or_cash(std::string_view block) {
    std::string symbol = resolve_symbol(block, securities_, symbols_);
    return symbol.empty() ? "CASH" : symbol;
  }

  void read_position(const Statement& st, std::string_view block, core::ParsedStatement& out) {
    const std::string symbol = resolve_symbol(block, securities_, symbols_);
    if (symbol.empty()) {
      warn("ofx: skipping position with no <SECID>");
      return;
    }
    const auto units_text = element_value(block, "UNITS");
    if (!units_text) {
      warn("ofx: skipping position for " + symbol + " with no UNITS");
      return;
    }
    const auto units_read = Decimal::parse_plain(core::unicode::trim(*units_text));
    const auto units = units_read ? in_shares(block, *units_read) : std::nullopt;
    if (!units) {
      warn("ofx: skipping position for " + symbol + " with unparseable UNITS");
      return;
    }
    if (units->is_zero()) {
      warn("ofx: skipping position for " + symbol + " with zero units");
      return;
    }
    core::StatementHolding holding;
    holding.account = st.account;
    holding.symbol = symbol;
    holding.quantity = upper_value(block, "POSTYPE") == "SHORT" ? -units->abs() : *units;
    holding.currency = resolve_currency(block, st.currency);
    std::optional<core::LocalDateTime> as_of;
    if (auto priced = element_value(block, "DTPRICEASOF")) as_of = parse_ofx_date(*priced);
    // Without its own price date a position holds as its statement does, never past now.
    if (!as_of && st.as_of && *st.as_of < now_) as_of = st.as_of;
    holding.as_of = as_of.value_or(now_);
    const StatedFigure price = stated_figure(block, "UNITPRICE");
    const StatedFigure value = stated_figure(block, "MKTVAL");
    holding.price = price.value;
    holding.market_value = value.value;
    if (holding.price) holding.price = holding.price->abs();
    if (price.unreadable || value.unreadable)
      figures_of(out, st.account).push_back(unreadable_position_figures(symbol, price, value));
    out.holdings.push_back(std::move(holding));
  }

  struct StatedFigure {
    std::optional<Decimal> value;
    std::optional<std::string> unreadable;  // the text of a figure that is there and does not read
  };
  static StatedFigure stated_figure(std::string_view block, std::string_view name) {
    if (!has_element(block, name)) return {};
    const auto text = element_value(block, name);
    if (auto value = text ? parse_decimal(*text) : std::nullopt) return {value, std::nullopt};
    return {std::nullopt, text.value_or("")};
  }

  // What the position is valued by once a figure of it does not read.
  static std::string unreadable_position_figures(const std::string& symbol, const StatedFigure& price,
                                                 const StatedFigure& value) {
    const auto quoted = [](const std::string& text) { return import::quoted_value(text); };
    if (price.unreadable && value.unreadable)
      return "Unit price " + quoted(*price.unreadable) + " and market value " + quoted(*value.unreadable) +
             " of " + symbol + " unreadable \u2014 its price is not changed";
    if (price.unreadable)
      return "Unit price of " + symbol + " unreadable: " + quoted(*price.unreadable) +
             (value.value ? " \u2014 its value is the stated market value"
                          : " \u2014 its price is not changed");
    return "Market value of " + symbol + " unreadable: " + quoted(*value.unreadable) +
           (price.value ? " \u2014 its value is units \u00d7 unit price"
                        : " \u2014 its price is not changed");
  }

  static std::vector<std::string>& figures_of(core::ParsedStatement& out, const std::string& account) {
    for (core::StatementAccount& a : out.account_details)
      if (a.key == account) return a.unreadable_figures;
    core::StatementAccount& added = out.account_details.emplace_back();
    added.key = account;
    return added.unreadable_figures;
  }

  // Bare identifiers as securities; tickers listed, and described as well when the
  // security list names them or says what they are.
  void list_symbols(core::ParsedStatement& out) const {
    for (const auto& [symbol, from_ticker] : symbols_) {
      const SecInfo* info = nullptr;
      for (const auto& [unique_id, sec] : securities_) {
        if (unique_id == symbol || core::import::normalize_symbol_cell(sec.ticker) == symbol) {
          info = &sec;
          break;
        }
      }
      if (from_ticker) out.tickers.push_back(symbol);  // the register is ordered by bytes already
      if (from_ticker && (!info || (!info->name && !info->kind))) continue;
      core::StatementSecurity security{symbol, std::nullopt, std::nullopt};
      if (info) {
        security.name = info->name;
        security.cusip = info->unique_id;
        security.kind = info->kind;
      }
      out.securities.push_back(std::move(security));
    }
  }

  std::string_view document_;
  core::LocalDateTime now_;
  SecInfoMap securities_;
  SymbolRegister symbols_;
  std::set<std::string, std::less<>> shared_;
  References references_;
  std::vector<std::string> warnings_;
  size_t kept_with_warning_ = 0;  // warnings that stand for no skipped row of their own
  size_t unread_rows_ = 0;        // rows of statements the reader does not import
};

}  // namespace

Result<core::ParsedStatement, core::CoreError> parse_document(std::string_view bytes, std::string source_name,
                                                              core::LocalDateTime now) {
  const DecodedText decoded = decode_statement_text(bytes);
  const std::string& document = decoded.text;
  const bool has_ofx = has_element(document, "OFX");
  if (!has_ofx && !has_element(document, "INVSTMTRS"))
    return Err(core::CoreError::invalid_input(
        std::string(import::holds_binary(document) ? import::kNotText : kNoStatement)));
  // Aggregates always close in OFX, in SGML as in XML; only leaves may stay open. A file
  // whose document or statement never closes was cut off, and reading it would pass a
  // shorter statement off as the whole one.
  if ((has_ofx && !every_element_closes(document, "OFX")) || !every_element_closes(document, "INVSTMTRS"))
    return Err(core::CoreError::invalid_input(std::string(kTruncated)));
  core::ParsedStatement out;
  out.format = "ofx";
  out.layout = "ofx";
  out.file_sha256 = sha256_hex(bytes);
  out.source_name = std::move(source_name);
  out.encoding = decoded.encoding;
  out.bytes_not_text = decoded.bytes_not_text;
  Reader(document, now).read(out);
  return out;
}

Result<core::ParsedStatement, core::CoreError> read_statement(const std::filesystem::path& path) {
  VEK_TRY(const std::string bytes, import::read_statement_bytes(path));
  const core::LocalDateTime now{core::now_utc().time_since_epoch()};
  return parse_document(bytes, import::statement_source_name(path), now);
}

}  // namespace vek::data::import_ofx
