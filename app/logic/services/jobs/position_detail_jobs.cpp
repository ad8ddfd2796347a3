/*
 * Collects a position's stored records into one detail, for one account or several, and posts it
 * to the window. Both jobs share read_position_detail and differ in the accounts they pass and the
 * mailbox slot they fill. The reads finish before the mailbox is written, so its callback only
 * moves the finished record in.
 */
#include "app/logic/services/jobs/position_detail_jobs.h"

#include <algorithm>
#include <unordered_set>

#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"

namespace vek::app::jobs {

state::PositionDetail read_position_detail(const data::SqliteRepository& repo, const std::string& security_id,
                                           const AccountLabels& accounts) {
  state::PositionDetail out;
  out.security_id = security_id;
  const core::SecurityId sid(security_id);
  for (const auto& [account_id, label] : accounts) {
    state::PositionAccount section;
    section.account_id = account_id;
    section.label = label;
    const core::AccountId aid(account_id);
    if (auto txns = data::repo::list_transactions_for_position(repo, aid, sid))
      section.transactions = std::move(*txns);
    std::unordered_set<std::string> sells;
    for (const core::Transaction& t : section.transactions) sells.insert(t.id.str());
    if (auto disposals = data::repo::list_lot_disposals_for_account(repo, aid)) {
      // Disposals are listed for the whole account, so only those whose sell is among this
      // security's transactions are kept. If the transactions did not read, the set is empty and
      // no disposal is kept either.
      for (core::LotDisposal& d : *disposals)
        if (sells.contains(d.sell_txn_id.str())) section.disposals.push_back(std::move(d));
    }
    out.accounts.push_back(std::move(section));
  }
  if (auto bars = data::repo::load_recent_prices(repo, sid, kPositionBarLimit)) {
    out.bars = std::move(*bars);
    std::reverse(out.bars.begin(), out.bars.end());
  }
  // Split days and live quotes are read for all securities, and this one's are picked out.
  if (auto days = data::repo::list_split_days(repo))
    if (auto it = days->find(sid); it != days->end()) out.splits = std::move(it->second);
  if (auto quotes = data::repo::list_live_quotes(repo)) {
    const auto it = std::find_if(quotes->begin(), quotes->end(),
                                 [&](const core::Quote& q) { return q.security_id == sid; });
    if (it != quotes->end()) out.quote = *it;
  }
  // The id stands in first, so the ticker is filled even when the security does not read, is not
  // stored or has an empty ticker.
  out.ticker = security_id;
  auto security = data::repo::get_security(repo, sid);
  // Two tests: the read succeeded, and it found a row.
  if (security && *security) {
    const core::Security& s = **security;
    if (s.ticker && !s.ticker->empty()) out.ticker = *s.ticker;
    out.name = s.name;
    out.currency = s.currency;
  }
  return out;
}

void position_detail_job(const LoaderEnv& env, const std::string& security_id,
                         const std::string& account_id) {
  auto detail = read_position_detail(*env.repo, security_id, {{account_id, account_id}});
  env.mailbox.write([&](window::UiMailbox& m) { m.position_detail_a.put(std::move(detail)); });
}

void security_positions_job(const LoaderEnv& env, const std::string& security_id,
                            const AccountLabels& accounts) {
  auto detail = read_position_detail(*env.repo, security_id, accounts);
  env.mailbox.write([&](window::UiMailbox& m) { m.position_detail_b.put(std::move(detail)); });
}

}  // namespace vek::app::jobs
