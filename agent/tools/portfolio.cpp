/*
 * Builds the get_portfolio answer from the portfolio book: a summary of totals, the accounts, the
 * tags and any requested allocations. The entry point at the end loads one book for the fields
 * that head the answer, then runs the chosen parts, which take only the source and read their data
 * again. A failure before the parts ends the whole call, while a part that fails leaves an error
 * status in the include list and the rest still answer. Names, institutions and account numbers
 * pass through aliasing or masking before they enter the reply.
 */
#include "agent/tools/portfolio.h"

#include <set>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/mask/mask.h"
#include "agent/readonly/reference.h"
#include "agent/selectors/resolve.h"
#include "agent/tools/reconstruction.h"
#include "agent/vocabulary.h"
#include "core/checked_math.h"
#include "core/holding_figures.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/records.h"
#include "data/repo/holding_snapshots.h"

namespace vek::agent::tools {

namespace {
namespace portfolio_detail {

namespace checked = vek::core::checked;
using vek::core::Decimal;

// A plain range test, so bytes outside ASCII, negative where char is signed, are simply not
// digits.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first of the longest runs of ASCII digits.
std::string_view longest_digit_run(std::string_view text) {
  // Stays empty when the text has no digit. The result is a view into the caller's text and must
  // not outlive it.
  std::string_view best;
  for (size_t i = 0; i < text.size();) {
    if (!is_digit(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && is_digit(text[end])) ++end;
    // Strictly longer, so the earlier of two equal runs stays: in "12-345-678", 345 replaces 12
    // and 678 does not replace 345.
    if (end - i > best.size()) best = text.substr(i, end - i);
    i = end;
  }
  return best;
}

// The held currencies no stored rate brings into the base, as the status bar, the
// allocations and get_performance name them: never the base itself.
std::vector<std::string> fx_missing(const PortfolioBook& book) {
  return currency_codes(convertible(book).left_out);
}

// Adds cash balances first and holdings second into one exact total, and rounds only when the
// reply is filled. Figures that can't be known are left null with a reason beside them, never
// written as 0.
AgentResult<dto::PortfolioSummaryDto> summary_part(const PortfolioSource& source) {
  VEK_TRY(const PortfolioBook book, load_book(source));
  // Needs the book first: costs must be in the same base currency as the figures they are combined
  // with below.
  VEK_TRY(const auto lots, kept_position_costs(source.pool, book.fx.base, source.keep));
  // The window's totals from the same derivation: each holding's cost what was paid (the
  // broker's figure when one is reported), the priced holdings' alone, and cash-like holdings
  // counted as cash.
  vek::core::PortfolioTotals totals;
  // Cash no rate converts is unknown, not nothing: with none of it converted the total is.
  std::set<vek::core::Currency> cash_left_out;
  bool cash_converted = false;
  for (const auto& a : book.accounts) {
    // A zero or negative balance is passed over: it adds nothing to the totals, and its currency
    // can't make the cash unknown.
    if (!a.cash_balance.is_positive()) continue;
    if (auto balance = book.fx.rates.convert(book.fx.base, a.cash_balance, a.cash_currency)) {
      vek::core::holding::add_cash(totals, *balance);
      cash_converted = true;
    } else {
      cash_left_out.insert(a.cash_currency);
    }
  }
  for (const auto& h : book.holdings) {
    const auto security = book.securities_by_id.find(h.security_id);
    const auto quote = book.quotes_by_id.find(h.security_id);
    // A holding without a security record or a quote is still counted, with a null pointer in that
    // place. The pointers lead into the book, which has to stay alive through this loop.
    const auto f = vek::core::holding::figures(
        h, security == book.securities_by_id.end() ? nullptr : &security->second,
        quote == book.quotes_by_id.end() ? nullptr : quote->second, *lots, book.fx.rates, book.fx.base);
    vek::core::holding::add_holding(totals, f);
    if (f.cash_like && f.value) cash_converted = true;
  }
  // Tested before any total is read; it gives the same error as an overflow thrown while the
  // figures are written.
  if (totals.beyond) return Err(value_out_of_range("totals"));
  try {
    dto::PortfolioSummaryDto out;
    // Each amount as the Overview writes it: rounded once from the exact total.
    const auto written = [&](const Decimal& amount) {
      return vek::core::round_to_minor(amount, book.fx.base);
    };
    // Each figure is rounded on its own, so the shown ones need not add up: with two decimals,
    // 1.004 and 1.004 show as 1.00 each, their sum 2.008 as 2.01.
    out.total_value = written(totals.value);
    out.day_change = written(totals.day_change);
    // In percent, as the Overview writes it, rounded once to its two places; with nothing
    // worth anything before, unknown, not 0.
    if (const auto pct = vek::core::holding::day_change_percent(totals))
      out.day_change_pct = vek::core::money_fmt::shown_percent(*pct, 2);
    // Nothing priced has a day's move (statement prices alone): unknown, not a flat day.
    if (!vek::core::holding::day_change_known(totals)) out.day_change = out.day_change_pct = std::nullopt;
    out.cash = written(totals.cash);
    const std::vector<vek::core::Currency> unconverted_cash(cash_left_out.begin(), cash_left_out.end());
    // The assignment inside the condition is intended: it stores the reason in the reply and, when
    // there is one, clears the cash written above.
    if ((out.cash_unknown = vek::core::fx::unknown_reason(unconverted_cash, cash_converted, book.fx.base)))
      out.cash = std::nullopt;
    out.cost_basis = written(totals.cost_basis);
    out.unrealized_gain = written(vek::core::holding::unrealized_gain(totals));
    out.unpriced_holdings = totals.unpriced_positions;
    out.base_currency = std::string(vek::core::code(book.fx.base));
    out.fx_missing = fx_missing(book);
    out.as_of = source.now();
    // Nothing held converts: the totals are unknown, not zero, and say why.
    if ((out.values_unknown = values_unknown(book)))
      out.total_value = out.day_change = out.day_change_pct = out.cash = out.cost_basis =
          out.unrealized_gain = std::nullopt;
    return out;
  } catch (const checked::Overflow&) {
    return Err(value_out_of_range("totals"));
  }
}

AgentResult<std::vector<dto::AccountDto>> accounts_part(const PortfolioSource& source) {
  VEK_TRY(const auto accounts, kept_accounts_with_cash(source.pool, source.keep));
  // Looked up with at() below, which throws on an absent id, so the names must come from this same
  // account list.
  const auto names = account_names(accounts);
  std::vector<dto::AccountDto> out;
  out.reserve(accounts.size());
  for (const auto& a : accounts) {
    dto::AccountDto d;
    d.id = alias::account_alias(a.id.str());
    d.name = names.at(a.id.str());
    d.institution = mask::mask_digit_runs(a.institution);
    d.account_type = a.account_type.key();
    d.number_mask = number_mask(a.nickname.value_or(""), a.id.str());
    // Takes the raw nickname, since the digits have to be there to find the last four; only the
    // masked form is returned.
    d.cash_balance = vek::core::round_to_minor(a.cash_balance, a.cash_currency);
    d.cash_currency = std::string(vek::core::code(a.cash_currency));
    d.created_at = a.created_at;
    d.tracking.text = std::string(vek::core::key(a.tracking));
    out.push_back(std::move(d));
  }
  return out;
}

// Without with_members the memberships are not even read.
AgentResult<std::vector<dto::TagDto>> tags_part(const PortfolioSource& source, bool with_members) {
  VEK_TRY(const auto tags, readonly::list_tags(source.pool));
  std::vector<dto::TagDto> out;
  out.reserve(tags.size());
  for (const auto& t : tags) out.push_back(dto::TagDto::from_tag(t));
  if (!with_members) return out;
  VEK_TRY(const auto memberships, readonly::list_tag_memberships(source.pool));
  for (size_t i = 0; i < tags.size(); ++i) {
    // Set for each tag before the search, so a tag with no securities shows an empty list. Index i
    // works for both lists because out was filled in the order of tags.
    out[i].members.emplace();
    for (const auto& m : memberships)
      if (m.tag_id == tags[i].id.str()) out[i].members->push_back(m.security_id);
  }
  return out;
}

// Snapshot-tracked accounts with at least one dated row; their labels are masked like
// every account text an agent sees.
AgentResult<std::vector<dto::AccountSummaryRef>> excluded_from_return(const PortfolioSource& source,
                                                                      const PortfolioBook& book) {
  VEK_TRY(
      const auto rows,
      readonly::to_agent(vek::data::repo::list_holding_snapshots(readonly::repository_over(source.pool))));
  // Many dated rows of one account collapse to one id here. Rows alone don't list an account: it
  // must also be tracked by snapshots now.
  std::set<std::string> with_rows;
  for (const auto& r : rows) with_rows.insert(r.account_id.str());
  const auto names = account_names(book.accounts);
  std::vector<dto::AccountSummaryRef> out;
  for (const auto& a : book.accounts) {
    if (a.tracking != vek::core::Tracking::Snapshot || !with_rows.count(a.id.str())) continue;
    out.push_back({alias::account_alias(a.id.str()), names.at(a.id.str())});
  }
  return out;
}

}  // namespace portfolio_detail
}  // namespace

// Tries a mask already written in the nickname, then a long digit run in the nickname, then one in
// the account id; none when all fail.
std::optional<std::string> number_mask(std::string_view nickname, std::string_view account_id) {
  using portfolio_detail::is_digit;
  // Only the first star counts, and nothing but stars may stand between it and the digits: "Main
  // **1234" gives "****1234", while "* 1234" falls through to the runs below.
  if (const size_t star = nickname.find('*'); star != std::string_view::npos) {
    size_t digit = star;
    while (digit < nickname.size() && !is_digit(nickname[digit])) ++digit;
    if (digit < nickname.size() &&
        nickname.substr(star, digit - star).find_first_not_of('*') == std::string_view::npos) {
      size_t end = digit;
      while (end < nickname.size() && is_digit(nickname[end])) ++end;
      // Exactly four digits. After a star, 12345 is treated as a long run instead and gives
      // "****2345".
      if (end - digit == 4) return "****" + std::string(nickname.substr(digit, 4));
    }
  }
  // The digits of a made-up id are no account number, so they must not be shown as one.
  if (account_id.starts_with(vek::core::account::kMadeUpIdPrefix)) account_id = {};
  for (std::string_view text : {nickname, account_id}) {
    const std::string_view run = portfolio_detail::longest_digit_run(text);
    // At least five digits, so one or more always stay hidden; a bare run of four would be shown
    // whole.
    if (run.size() >= 5) return "****" + std::string(run.substr(run.size() - 4));
  }
  return std::nullopt;
}

AgentResult<dto::PortfolioDto> get_portfolio_body(const PortfolioSource& source,
                                                  const GetPortfolioParams& params) {
  using namespace portfolio_detail;
  const ParamVocabulary* row = find_vocabulary("get_portfolio");
  if (!row) return Err(AgentError::invalid_params("get_portfolio has no part list"));
  // Resolved before the book is loaded, so a bad include list fails without that work.
  VEK_TRY(const auto parts, selectors::resolve(*row, params.include));

  // The whole call stands on this book; the parts read again for themselves.
  VEK_TRY(const PortfolioBook book, load_book(source));

  dto::PortfolioDto out;
  out.fx_missing = fx_missing(book);
  VEK_TRY(out.excluded_from_return, excluded_from_return(source, book));
  out.base_currency = std::string(vek::core::code(book.fx.base));
  out.as_of = source.now();

  auto record = [&out](std::string section, const auto& result) {
    out.include.push_back(result ? selectors::SectionStatusDto::ok(std::move(section))
                                 : selectors::SectionStatusDto::failed(std::move(section), result.error()));
  };
  // A word without a branch here yields neither data nor a status, so a part added to the
  // vocabulary needs its branch too.
  for (std::string_view part : parts) {
    if (part == "summary") {
      auto summary = summary_part(source);
      record("summary", summary);
      if (summary) out.summary = std::move(summary).value();
    } else if (part == "accounts") {
      auto accounts = accounts_part(source);
      record("accounts", accounts);
      if (accounts) out.accounts = std::move(accounts).value();
    } else if (part == "tags") {
      auto tags = tags_part(source, params.include_tag_members.value_or(false));
      record("tags", tags);
      if (tags) out.tags = std::move(tags).value();
    }
  }
  // An absent list means no allocations. A repeated dimension is computed and reported again, and
  // a failed one leaves only its status, so match results by dimension, not by position in the
  // request.
  for (const std::string& dimension : params.allocation.value_or(std::vector<std::string>{})) {
    auto allocation = compute_allocation(source, dimension);
    record("allocation:" + dimension, allocation);
    if (allocation) out.allocation.push_back(std::move(allocation).value());
  }
  return out;
}

}  // namespace vek::agent::tools
