#pragma once
// The import commit: writes one reviewed statement import. It rebuilds the plan from the
// base plan and the review's decisions, checks the plan still fits the database, then in
// one transaction on the read-write pool creates or matches accounts, records account
// numbers, creates cash and new securities, writes the statement's transactions with
// duplicate suppression, writes holdings (dated snapshot rows for snapshot accounts) and
// appends an audit entry for every decision and one for the import. Either all of it is
// stored or none. The call blocks; run it on the import thread under the write gate.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/import.h"
#include "data/repo/repository.h"

namespace vek::data::import_commit {

struct CommitSummary {
  uint64_t accounts_created = 0;
  uint64_t securities_created = 0;
  uint64_t inserted = 0;
  uint64_t merged = 0;         // already stored, by the sync or an earlier import
  uint64_t excluded = 0;       // left out in the review, by row or by a skip decision
  uint64_t skipped = 0;        // unmapped at write time
  uint64_t holdings = 0;       // the statement's positions written and those its ledger moved
  uint64_t holdings_kept = 0;  // the brokerage sync's holding stays as it reported it
  // Of `holdings`, the ledger's positions this import wrote no transaction to: what was stored
  // differed from what their transactions derive.
  uint64_t holdings_corrected = 0;

  friend bool operator==(const CommitSummary&, const CommitSummary&) = default;
};

// One progress event; reported in order, on the committing thread.
struct ImportProgress {
  struct Started {
    std::string source_name, format, layout;
    uint64_t rows = 0, holdings = 0, accounts = 0;
    friend bool operator==(const Started&, const Started&) = default;
  };
  struct AccountMatched {
    std::string reference, label;
    core::AccountId id;  // the stored account, so a caller can name it in its own terms
    friend bool operator==(const AccountMatched&, const AccountMatched&) = default;
  };
  struct AccountCreated {
    std::string reference;
    friend bool operator==(const AccountCreated&, const AccountCreated&) = default;
  };
  struct LookingUp {
    uint64_t count = 0;
    friend bool operator==(const LookingUp&, const LookingUp&) = default;
  };
  struct SecuritiesResolved {
    uint64_t matched = 0, created = 0;
    friend bool operator==(const SecuritiesResolved&, const SecuritiesResolved&) = default;
  };
  struct TransactionsWritten {
    uint64_t inserted = 0, merged = 0, skipped = 0, excluded = 0;
    friend bool operator==(const TransactionsWritten&, const TransactionsWritten&) = default;
  };
  struct HoldingsWritten {
    uint64_t written = 0, kept = 0;
    friend bool operator==(const HoldingsWritten&, const HoldingsWritten&) = default;
  };
  struct Finished {
    CommitSummary summary;
    friend bool operator==(const Finished&, const Finished&) = default;
  };
  std::variant<Started, AccountMatched, AccountCreated, LookingUp, SecuritiesResolved, TransactionsWritten,
               HoldingsWritten, Finished>
      v;

  friend bool operator==(const ImportProgress&, const ImportProgress&) = default;
};

// The activity-log text of an event; none for Started and Finished.
std::optional<std::string> progress_text(const ImportProgress& event);

using ProgressReporter = std::function<void(const ImportProgress&)>;

// Errors: a stale plan (CoreError::StalePlan: "account {} no longer exists", "account {}
// changed tracking mode", "security {} no longer exists", "an account for {} was created
// since the plan was made", "the statement was imported since the plan was made", "the
// database changed since the plan was made") so the caller can plan again;
// InvalidInput "{} rows still need an account or a symbol"; InvalidInput with the
// database's text when the transaction cannot begin or commit or an account number
// cannot be recorded; else the failed repository operation's error. Nothing is stored
// after an error; events already reported stay reported.
repo::RepoResult<CommitSummary> commit_import(const SqliteRepository& repo,
                                              const core::import::ImportPlan& base,
                                              const core::import::ImportDecisions& decisions,
                                              const ProgressReporter& progress);

// How many transactions of the statement's file are stored: those whose ids start with the
// file's format and fingerprint, as the commit mints them.
repo::RepoResult<uint64_t> stored_statement_rows(sql::Connection& conn,
                                                 const core::ParsedStatement& statement);

// The existing accounts and securities the plan's choices point to must still be stored,
// and the accounts keep the tracking the review saw; an account the plan creates must not
// have appeared meanwhile. The first mismatch, accounts first.
repo::RepoResult<vek::Unit> check_plan_against_db(const core::import::ImportPlan& plan,
                                                  std::span<const core::Account> accounts,
                                                  std::span<const core::Security> securities);

// A statement's wall-clock time in the machine's zone: a time the clock skipped moves
// forward by the gap, a time it passed twice takes the earlier instant.
core::Instant local_instant(core::LocalDateTime t);

}  // namespace vek::data::import_commit
