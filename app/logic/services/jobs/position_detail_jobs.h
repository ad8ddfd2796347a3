#pragma once
// The raw inputs of a position's detail: each account's transactions in the security and
// the lot disposals of those sells, the newest 4000 daily bars, the live quote and the
// security's own fields. Every failed read counts as empty; the record is always posted.

#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/loader_env.h"
#include "app/logic/window/state/position_detail.h"

namespace vek::app::jobs {

inline constexpr uint32_t kPositionBarLimit = 4000;

// (account id, label) pairs in the order the sections are wanted.
using AccountLabels = std::vector<std::pair<std::string, std::string>>;

state::PositionDetail read_position_detail(const data::SqliteRepository& repo, const std::string& security_id,
                                           const AccountLabels& accounts);

// One security in one account, into position_detail_a; the label is the account id.
void position_detail_job(const LoaderEnv& env, const std::string& security_id, const std::string& account_id);
// One security across accounts, into position_detail_b.
void security_positions_job(const LoaderEnv& env, const std::string& security_id,
                            const AccountLabels& accounts);

}  // namespace vek::app::jobs
