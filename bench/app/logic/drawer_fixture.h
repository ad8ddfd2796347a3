/*
 * Scans the portfolio's holdings for the greatest quantity times last close, then uses that
 * holding's security and account ids to pick the matching bars, transactions and tags out of the
 * rest. The research is the exception: its overviews and periods are taken for every symbol, not
 * just the chosen one. If no holding can be valued, the fixture comes back empty, which shows as
 * an empty detail.accounts.
 */
#pragma once
// The seeded portfolio's largest position as the drawer holds it (its bars, its account's
// transactions), with the generated research as the window caches it and the position's
// tags. For the drawer's benchmark and the gallery's pictures.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/position_detail.h"
#include "bench/support/portfolio.h"
#include "core/unicode.h"

namespace vek::app::bench {

struct DrawerFixture {
  state::PositionDetail detail;
  std::string account_id;
  state::OverviewCache overviews;
  state::PeriodsCache periods;
  std::vector<core::Tag> tags;  // the position's
};

// The holding worth most at its last close.
inline DrawerFixture drawer_fixture(const vek::bench::Portfolio& gen) {
  DrawerFixture out;
  const core::Holding* best = nullptr;
  core::Decimal best_value;
  for (const core::Holding& h : gen.holdings) {
    const auto bars = gen.bars.find(h.security_id);
    // A holding without bars has no close to be valued at, and back() on an empty list would be
    // undefined.
    if (bars == gen.bars.end() || bars->second.empty()) continue;
    const auto value = h.quantity.checked_mul(bars->second.back().close);
    // A product that checked_mul cannot give drops the holding. The first valued holding is taken
    // whatever its worth, and the strict comparison keeps the earlier of two equals: 5000, 4500,
    // 5000 leaves the first.
    if (value && (!best || *value > best_value)) {
      best = &h;
      best_value = *value;
    }
  }
  if (!best) return out;
  const auto sec = std::find_if(gen.securities.begin(), gen.securities.end(),
                                [&](const core::Security& s) { return s.id == best->security_id; });
  // Nothing has been written to the fixture yet, so it is returned empty rather than half filled.
  if (sec == gen.securities.end()) return out;
  out.account_id = best->account_id.str();
  out.detail.security_id = sec->id.str();
  out.detail.ticker = sec->ticker.value_or(sec->id.str());
  out.detail.name = sec->name;
  out.detail.currency = sec->currency;
  // at() finds its key here, because the holding was chosen only after its security's bars were
  // found.
  out.detail.bars = gen.bars.at(sec->id);
  state::PositionAccount account;
  account.account_id = out.account_id;
  for (const core::Account& a : gen.accounts)
    if (a.id == best->account_id) account.label = a.nickname.value_or(a.institution);
  for (const core::Transaction& t : gen.transactions)
    if (t.account_id == best->account_id && t.security_id == sec->id) account.transactions.push_back(t);
  out.detail.accounts.push_back(std::move(account));
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  // Keys are upper-cased, so a look-up needs the upper-case symbol; of two overviews with the same
  // key the later one stays.
  for (const core::CompanyOverview& o : gen.research.overviews)
    (*overviews)[core::unicode::ascii_upper(o.symbol)] = o;
  out.overviews = overviews;
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  for (const core::FundamentalPeriod& p : gen.research.periods) (*periods)[p.symbol].push_back(p);
  out.periods = periods;
  for (const core::Tag& tag : gen.tags)
    for (const auto& m : gen.tag_members)
      if (m.tag == tag.id && m.security == sec->id) {
        out.tags.push_back(tag);
        // One matching membership is enough, so a tag is listed once even if its membership is
        // repeated.
        break;
      }
  return out;
}

}  // namespace vek::app::bench
