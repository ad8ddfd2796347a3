// The account name shortening per call, over the shapes brokerage names take: long linked
// names with a mask, a plain name returned as it is, and the type part.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/window/display/account_names.h"

namespace {

const std::vector<std::string>& names() {
  static const std::vector<std::string> all = {
      "Alpha Securities - Individual - ****1234", "Alpha Roth IRA - ****5678",
      "Alpha Brokerage Account ****9999",         "alpha individual - 123456789",
      "Alpha \u2014 Brokerage - ****12",          "AlphaInvestmentsGroup Traditional - ****42",
  };
  return all;
}

void BM_ShortAccountName(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vek::app::accounts::short_account_name(names()[i++ % names().size()]));
  }
}
BENCHMARK(BM_ShortAccountName);

void BM_ShortAccountNameUnchanged(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::accounts::short_account_name("Joint Account"));
}
BENCHMARK(BM_ShortAccountNameUnchanged);

void BM_AccountTypePart(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vek::app::accounts::account_type_part(names()[i++ % names().size()]));
  }
}
BENCHMARK(BM_AccountTypePart);

}  // namespace
