#pragma once
// Writes a generated portfolio into a temporary database through the product's own
// migrations and stores, so the data-side benchmarks read what the application would.

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/portfolio.h"
#include "bench/support/research.h"
#include "core/result.h"
#include "data/error.h"
#include "data/repo/repository.h"
#include "data/stored/error.h"

namespace vek::bench {

// A fresh folder with an opened, migrated vek.db; both removed when dropped.
class TempDatabase {
 public:
  static vek::Result<std::unique_ptr<TempDatabase>, data::DataError> open();
  // A copy of the generated portfolio of `size` as write_portfolio leaves it in a fresh
  // database: the portfolio is written once a process (the first caller of a size writes
  // it, the others wait) and each caller gets a copy of its own to change.
  static vek::Result<std::unique_ptr<TempDatabase>, data::DataError> seeded(Size size);
  // A copy of the database a test build writes once for `size` (tools/seed: write_portfolio's,
  // with the settings of someone who has started before and finished the onboarding), which
  // takes seconds where writing takes half a minute; seeded(size) where there is none (the
  // benchmarks' tree, or a build that has not written it yet).
  static vek::Result<std::unique_ptr<TempDatabase>, data::DataError> built(Size size);
  // A database of its own with this one's content, its file copied after a checkpoint, so
  // that what took long to write serves many benchmarks.
  vek::Result<std::unique_ptr<TempDatabase>, data::DataError> copy() const;
  // The same copy as vek.db in `folder` (which must exist), for a database another owner keeps.
  vek::Result<vek::Unit, data::DataError> copy_into(const std::filesystem::path& folder) const;
  ~TempDatabase();
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  data::SqliteRepository& repo() { return *repo_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  TempDatabase() = default;
  std::filesystem::path folder_;
  std::unique_ptr<data::SqliteRepository> repo_;
};

// Accounts, securities, transactions (one database transaction), holdings, bars (one
// store per security), exchange rates, then quotes, tags, their members and notes, then
// the company research, through the stores the window uses. The first failure is the error.
data::stored::Result<vek::Unit> write_portfolio(data::SqliteRepository& repo, const Portfolio& p);

// Overviews (earlier fetches first, so their holder and short-interest snapshots stay as
// history), periods with their fundamentals markers, and filing indexes. The facts
// symbol's periods are read from the company-facts document at `facts_path` through the
// fundamentals client's reader when it opens; otherwise they stay synthetic.
data::stored::Result<vek::Unit> write_research(data::SqliteRepository& repo, const Research& r,
                                               const std::string& facts_path);

// The company-facts document the writer reads, in the source tree; empty when unknown.
std::string facts_fixture_path();

}  // namespace vek::bench
