/*
 * Checks, retires and deletes the stored brokerage user, keeping the database, the secrets store
 * and two settings in step with what the service says. A retirement runs through purge_stale_user,
 * whose steps are independent: a failure is logged and the following steps still run. A deletion
 * at the service leaves its result in the pending marker, which is cleared on success and written
 * on failure. The overloads without a store argument look up the process-wide one and pass null
 * when there is none.
 */
#include "app/logic/flows/brokerage/lifecycle.h"

#include <algorithm>
#include <string>

#include "data/repo/audit.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/settings.h"
#include "data/snaptrade/calls.h"
#include "log/log.h"

namespace vek::app::snaptrade_flow {

core::Instant wall_now(const data::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
}

// A set hook has the last word: a null from it is returned as it is, without trying the
// process-wide store.
data::SecretsStore* secrets_from(const std::function<data::SecretsStore*()>& hook) {
  if (hook) return hook();
  auto store = data::secrets_store::get();
  return store ? *store : nullptr;
}
namespace {
void warn(std::string_view what, const std::string& error) {
  log::warn(kFlowLogTarget, std::string(what) + error);
}
}  // namespace

std::optional<bool> verify_stored_user(const data::snaptrade::SnapTradeClient& client,
                                       std::string_view user_id) {
  auto users = data::snaptrade::list_users(client);
  if (!users) {
    warn("listUsers failed, cannot verify stored snaptrade user: ", users.error().fmt());
    return std::nullopt;
  }
  // An empty list is still an answer, so it gives false and not none; a caller may then retire the
  // user.
  return std::find(users->begin(), users->end(), user_id) != users->end();
}

void purge_stale_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                      std::string_view relink, data::SecretsStore* store) {
  auto row =
      data::repo::pooled_execute(repo, "DELETE FROM snaptrade_users WHERE user_id = ?", {user.user_id});
  // The audit entry is written only when the statement ran, so the trail doesn't claim a
  // retirement whose row deletion failed.
  if (!row) {
    warn("failed to delete stale snaptrade user row: ", row.error().fmt());
  } else {
    auto audited = data::repo::record_audit(
        repo, data::stored::AuditAction::custom("snaptrade_retire"),
        "retired snaptrade user " + user.user_id + ": not registered on the current client",
        data::stored::AuditActor::User);
    if (!audited) warn("failed to delete stale snaptrade user row: ", audited.error().fmt());
  }
  auto connections =
      data::repo::pooled_execute(repo, "DELETE FROM snaptrade_connections WHERE user_id = ?", {user.user_id});
  if (!connections) warn("failed to drop stale snaptrade connections: ", connections.error().fmt());

  if (!store) {
    warn("failed to delete stale snaptrade secret: ", std::string(data::secrets_store::kNotInitialized));
  } else {
    // The reference comes from the user the caller passed in, so it is still at hand although the
    // row that stored it was deleted above.
    auto secret = store->delete_snaptrade_secret(user.user_secret_ref);
    if (!secret) warn("failed to delete stale snaptrade secret: ", secret.error().fmt());
    auto cleared = store->update_snaptrade();
    if (!cleared) warn("failed to purge stale snaptrade entry: ", cleared.error().fmt());
  }

  // Reached whatever failed above, so the relink state is recorded even after a partly failed
  // purge.
  auto flag = data::repo::set_setting(repo, kRelinkRequiredKey, relink);
  if (!flag) warn("failed to persist relink flag: ", flag.error().fmt());
}

void purge_stale_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                      std::string_view relink) {
  auto store = data::secrets_store::get();
  purge_stale_user(repo, user, relink, store ? *store : nullptr);
}

void retire_unregistered_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user,
                              data::SecretsStore* store) {
  log::warn(kFlowLogTarget, "snaptrade user not registered on the current client; retiring it",
            {{"user_id", user.user_id}});
  purge_stale_user(repo, user, "1", store);
}

void retire_unregistered_user(const data::SqliteRepository& repo, const data::repo::SnapTradeUser& user) {
  auto store = data::secrets_store::get();
  retire_unregistered_user(repo, user, store ? *store : nullptr);
}

bool delete_user_server_side(const data::SqliteRepository& repo, std::string_view user_id,
                             const ClientFactory& make_client) {
  std::string failure;
  // Calling an empty std::function would throw, so a missing factory is turned into an ordinary
  // error and takes the same path as a client that can't be built.
  auto client = make_client ? make_client()
                            : BrokerageResult<data::snaptrade::SnapTradeClient>(vek::Err(
                                  BrokerageError{BrokerageErrorKind::NotSetUp, "no client configured"}));
  if (!client) {
    failure = "snaptrade client unavailable: " + client.error().message;
  } else {
    auto deleted = data::snaptrade::delete_user(*client, user_id);
    if (deleted) {
      log::info(kFlowLogTarget, "snaptrade user deleted server-side", {{"user_id", std::string(user_id)}});
      auto cleared = data::repo::delete_setting(repo, kPendingDeleteKey);
      // The user is already gone at the service, so a marker that can't be cleared is only logged
      // and the result stays true.
      if (!cleared) warn("failed to clear pending snaptrade delete: ", cleared.error().fmt());
      return true;
    }
    failure = deleted.error().fmt();
  }
  log::warn(kFlowLogTarget, "snaptrade deleteUser failed, will retry: " + failure,
            {{"user_id", std::string(user_id)}});
  // An unavailable client ends here too, so a deletion that was never sent is remembered just like
  // one the service refused.
  auto marked = data::repo::set_setting(repo, kPendingDeleteKey, user_id);
  if (!marked) warn("failed to record pending snaptrade delete: ", marked.error().fmt());
  return false;
}

void audit_lifecycle(const data::SqliteRepository& repo, std::string_view detail) {
  auto audited = data::repo::record_audit(repo, data::stored::AuditAction::custom("snaptrade_lifecycle"),
                                          detail, data::stored::AuditActor::Sync);
  if (!audited) warn("failed to audit snaptrade lifecycle event: ", audited.error().fmt());
}

}  // namespace vek::app::snaptrade_flow
