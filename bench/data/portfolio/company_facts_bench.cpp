// Reading an EDGAR company-facts document: the streaming reader that keeps only what the
// index uses, against a whole-document parse. Time and peak heap per read, on the real
// document the tests use and on a seeded one the size of a large filer's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bench/support/alloc_meter.h"
#include "core/json.h"
#include "data/edgar/company_facts.h"

namespace vek {
namespace {

const std::string& real_document() {
  static const std::string text = [] {
    std::ifstream in(VEK_EDGAR_FACTS_FIXTURE, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// 1,500 concepts of 40 facts each across the indexed units and one that is not (about
// 9 MB), in the service's shape; the same bytes on every run.
const std::string& large_document() {
  static const std::string text = [] {
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int64_t> value(-5'000'000'000, 50'000'000'000);
    std::uniform_int_distribution<int> year(2009, 2026), month(1, 12);
    const char* units[] = {"USD", "shares", "USD/shares", "pure", "EUR"};
    std::string out = R"({"cik":1,"entityName":"Generated","facts":{"us-gaap":{)";
    for (int c = 0; c < 1500; ++c) {
      if (c) out += ',';
      out +=
          "\"Concept" + std::to_string(c) + R"(":{"label":"A concept","description":"Generated.","units":{")";
      out += units[c % 5];
      out += "\":[";
      for (int f = 0; f < 40; ++f) {
        if (f) out += ',';
        const int y = year(rng), m = month(rng);
        char end[16];
        std::snprintf(end, sizeof end, "%04d-%02d-28", y, m);
        out += R"({"start":")" + std::to_string(y - 1) + (end + 4) + R"(","end":")" + end + R"(","val":)" +
               std::to_string(value(rng)) + R"(,"accn":"0000320193-)" + std::to_string(10 + y % 90) +
               R"(-000001","fy":)" + std::to_string(y) + R"(,"fp":"FY","form":"10-K","filed":")" + end +
               R"(","frame":"CY)" + std::to_string(y) + "\"}";
      }
      out += "]}}";
    }
    out += "}}}";
    return out;
  }();
  return text;
}

template <class Read>
void measure(benchmark::State& state, const std::string& document, Read read) {
  size_t peak = 0;
  for (auto _ : state) {
    const size_t base = bench::alloc_meter::reset_peak();
    auto parsed = read(document);
    if (!parsed) state.SkipWithError("the document did not read");
    benchmark::DoNotOptimize(parsed);
    peak = std::max(peak, bench::alloc_meter::peak() - base);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["file_MB"] = static_cast<double>(document.size()) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(document.size()) * state.iterations());
}

void BM_CompanyFactsStreamReal(benchmark::State& state) {
  measure(state, real_document(), data::edgar::read_company_facts);
}
void BM_CompanyFactsDomReal(benchmark::State& state) { measure(state, real_document(), core::json::parse); }
void BM_CompanyFactsStreamLarge(benchmark::State& state) {
  measure(state, large_document(), data::edgar::read_company_facts);
}
void BM_CompanyFactsDomLarge(benchmark::State& state) { measure(state, large_document(), core::json::parse); }

BENCHMARK(BM_CompanyFactsStreamReal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompanyFactsDomReal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompanyFactsStreamLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompanyFactsDomLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vek
