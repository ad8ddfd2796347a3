// Writes a generated portfolio (S, M, L or XL) into DIR/vek.db, as someone's who has finished
// the onboarding, so the real window can be started on it by hand:
//
//   build/test/tools/seed/vek-seed M /tmp/vek-m
//   VEK_DATA_DIR=/tmp/vek-m VEK_ENCRYPTION=off build/release/app/vek

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"

namespace fs = std::filesystem;

// Bad arguments return 2 before the disk is touched; folder, database and write failures return 1.
// Nothing is rolled back here, so a failure after the open can leave a vek.db behind, and a rerun
// on that folder is then refused.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vek-seed S|M|L|XL DIR\n");
    return 2;
  }
  const std::string size_arg = argv[1];
  vek::bench::Size size;
  // The match is exact, so "m" is rejected. size starts uninitialised, and the final else must
  // return to keep it from being read unset.
  if (size_arg == "S")
    size = vek::bench::Size::S;
  else if (size_arg == "M")
    size = vek::bench::Size::M;
  else if (size_arg == "L")
    size = vek::bench::Size::L;
  else if (size_arg == "XL")
    size = vek::bench::Size::XL;
  else {
    std::fprintf(stderr, "vek-seed: the size is S, M, L or XL, not %s\n", size_arg.c_str());
    return 2;
  }
  const fs::path dir = argv[2];
  std::error_code ec;
  fs::create_directories(dir, ec);
  // An existing folder sets no error in ec, so the two name checks are what keep an earlier
  // database from being written into.
  if (ec || fs::exists(dir / "vek.db") || fs::exists(dir / "vek.db.age")) {
    std::fprintf(stderr, "vek-seed: %s must be a folder without a database\n", dir.c_str());
    return 1;
  }
  auto pool = vek::data::db::open(dir / "vek.db", vek::data::sql::OpenMode::ReadWriteCreate);
  if (!pool) {
    std::fprintf(stderr, "vek-seed: %s\n", pool.error().fmt().c_str());
    return 1;
  }
  // The pool is moved from here; later writes go through repo.
  vek::data::SqliteRepository repo(std::move(*pool));
  if (auto written = vek::bench::write_portfolio(repo, vek::bench::generate(size)); !written) {
    std::fprintf(stderr, "vek-seed: %s\n", written.error().fmt().c_str());
    return 1;
  }
  // Stored last, so these settings are written only after the whole portfolio write has succeeded.
  for (const auto& [key, value] :
       {std::pair{"startup.last_at", "2026-01-01T00:00:00Z"}, std::pair{"onboarding_completed", "true"}}) {
    if (auto stored = vek::data::repo::set_setting(repo, key, value); !stored) {
      std::fprintf(stderr, "vek-seed: %s\n", stored.error().fmt().c_str());
      return 1;
    }
  }
  return 0;
}
