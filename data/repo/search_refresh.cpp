/*
 * Pushes account, security and tag documents into the search index. The forms without a connection
 * update it at once and log a failure at debug level, so the caller sees no error. The forms
 * taking a connection queue that same update as an after-commit callback.
 */
#include "data/repo/search_refresh.h"

#include "data/repo/log_target.h"
#include "data/search_index.h"
#include "log/log.h"

namespace vek::data::repo {

void refresh_account_document(const SqliteRepository& repo, const core::Account& account) {
  auto index = repo.search_index();
  if (!index) return;
  auto r = index->upsert_account(account);
  if (!r) log::debug(kLogTarget, "search index upsert_account failed: " + r.error().fmt());
}

void refresh_security_document(const SqliteRepository& repo, const core::Security& security) {
  auto index = repo.search_index();
  if (!index) return;
  const std::string& label = security.ticker ? *security.ticker : security.id.str();
  auto r = index->upsert_security(security.id.str(), label, security.name, core::key(security.kind));
  if (!r) log::debug(kLogTarget, "search index upsert_security failed: " + r.error().fmt());
}

void refresh_tag_document(const SqliteRepository& repo, const core::TagId& id, std::string_view name,
                          const std::vector<std::string>& tickers) {
  auto index = repo.search_index();
  if (!index) return;
  auto r = index->upsert_tag(id, name, tickers);
  if (!r) log::debug(kLogTarget, "search index upsert_tag failed: " + r.error().fmt());
}

void refresh_account_document(const SqliteRepository& repo, sql::Connection& conn,
                              const core::Account& account) {
  // Without an index nothing is copied or queued. The callback looks the index up again, so it
  // updates whichever one is set when it runs.
  if (!repo.search_index()) return;
  // The account is captured by value because the caller's record may be gone by commit; the
  // repository is captured by reference and must outlive the callback.
  conn.after_commit([&repo, account] { refresh_account_document(repo, account); });
}

void refresh_security_document(const SqliteRepository& repo, sql::Connection& conn,
                               const core::Security& security) {
  if (!repo.search_index()) return;
  conn.after_commit([&repo, security] { refresh_security_document(repo, security); });
}

void refresh_tag_document(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id,
                          std::string_view name, const std::vector<std::string>& tickers) {
  if (!repo.search_index()) return;
  // name is only a view, so its characters are copied into a string that the callback owns; id and
  // tickers are copied too.
  conn.after_commit(
      [&repo, id, name = std::string(name), tickers] { refresh_tag_document(repo, id, name, tickers); });
}

}  // namespace vek::data::repo
