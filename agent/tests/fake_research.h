#pragma once
// A research source of canned answers for the tool tests, the harness and the benchmarks:
// quotes, bars, overviews and symbol hits set by the test. It can refuse while offline,
// fail every live request with one error, hold its answers until released or answer
// overviews only after a delay, and it counts the calls and the most live requests open
// at once.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "agent/research.h"

namespace vek::agent::testing {

class FakeResearch final : public ResearchSource {
 public:
  struct Canned {
    std::vector<core::Quote> quotes;                          // answered for a ticker equal to the quote's id
    std::map<std::string, std::vector<core::PriceBar>> bars;  // by the symbol as sent
    std::map<std::string, core::CompanyOverview> overviews;   // by the symbol as sent
    std::vector<RemoteSymbolHit> remote;                      // the first `limit` are answered
    std::vector<core::SearchHit> local;                       // likewise
  };

  struct Counts {
    size_t quotes = 0;
    size_t bars = 0;
    size_t overviews = 0;
    size_t profiles = 0;
    size_t searches = 0;
    size_t local = 0;
    size_t open = 0;  // live requests not yet answered
    size_t most_open = 0;
    std::vector<std::string> last_tickers;
    bool last_refresh = false;
  };

  explicit FakeResearch(Canned canned = {}, std::shared_ptr<const std::atomic<bool>> offline = nullptr)
      : canned_(std::move(canned)), offline_(std::move(offline)) {}
  // Waits for the answers still on their way.
  ~FakeResearch() override {
    std::vector<std::thread> pending;
    {
      std::lock_guard lock(mu_);
      pending.swap(delayed_);
    }
    for (auto& t : pending) t.join();
  }

  // Each overview is answered this long after it was asked for, from a thread of its own.
  void delay_overviews(std::chrono::milliseconds delay) {
    std::lock_guard lock(mu_);
    overview_delay_ = delay;
  }

  // Every live request fails with this error from now on; none: they answer again.
  void fail_with(std::optional<AgentError> error) {
    std::lock_guard lock(mu_);
    failure_ = std::move(error);
  }
  // Held answers wait for release(); releasing answers every one held so far.
  void hold(bool on) {
    std::lock_guard lock(mu_);
    hold_ = on;
  }
  void release() {
    std::vector<std::function<void()>> run;
    {
      std::lock_guard lock(mu_);
      run.swap(held_);
    }
    for (auto& f : run) f();
  }
  Counts counts() const {
    std::lock_guard lock(mu_);
    return counts_;
  }

  void fetch_quotes(std::vector<std::string> tickers, bool refresh, CancelToken,
                    AgentReply<std::vector<core::Quote>> reply) override {
    std::vector<core::Quote> out;
    for (const auto& q : canned_.quotes)
      if (std::find(tickers.begin(), tickers.end(), q.security_id.str()) != tickers.end()) out.push_back(q);
    {
      std::lock_guard lock(mu_);
      ++counts_.quotes;
      counts_.last_tickers = tickers;
      counts_.last_refresh = refresh;
    }
    answer(std::move(reply), std::move(out));
  }
  void fetch_bars(std::string symbol, core::Instant, core::Instant, std::string, CancelToken,
                  AgentReply<std::vector<core::PriceBar>> reply) override {
    count(&Counts::bars);
    auto it = canned_.bars.find(symbol);
    answer(std::move(reply), it == canned_.bars.end() ? std::vector<core::PriceBar>{} : it->second);
  }
  void fetch_overview(std::string symbol, CancelToken, AgentReply<core::CompanyOverview> reply) override {
    count(&Counts::overviews);
    auto it = canned_.overviews.find(symbol);
    if (it == canned_.overviews.end())
      return answer<core::CompanyOverview>(
          std::move(reply), Err(AgentError::invalid_params("yahoo overview empty for " + symbol)), true);
    answer<core::CompanyOverview>(std::move(reply), it->second, true);
  }
  void fetch_profile(std::string, CancelToken, AgentReply<core::SectorProfile> reply) override {
    count(&Counts::profiles);
    answer(std::move(reply), core::SectorProfile{});
  }
  void search_symbols(std::string, size_t limit, CancelToken,
                      AgentReply<std::vector<RemoteSymbolHit>> reply) override {
    count(&Counts::searches);
    const size_t n = std::min(limit, canned_.remote.size());
    answer(std::move(reply),
           std::vector<RemoteSymbolHit>(canned_.remote.begin(), canned_.remote.begin() + n));
  }
  std::vector<core::SearchHit> search_local(const std::string&, size_t limit) const override {
    {
      std::lock_guard lock(mu_);
      ++counts_.local;
    }
    const size_t n = std::min(limit, canned_.local.size());
    return {canned_.local.begin(), canned_.local.begin() + n};
  }

 private:
  void count(size_t Counts::*field) {
    std::lock_guard lock(mu_);
    ++(counts_.*field);
  }

  template <class T>
  void answer(AgentReply<T> reply, std::type_identity_t<AgentResult<T>> result, bool overview = false) {
    if (offline_ && offline_->load())
      return reply(Err(AgentError{"Vek reports the machine is offline", false, ErrorCode::NetworkOffline}));
    std::unique_lock lock(mu_);
    if (failure_) result = Err(*failure_);
    counts_.most_open = std::max(counts_.most_open, ++counts_.open);
    auto finish = [this, reply = std::move(reply), result = std::move(result)]() mutable {
      {
        std::lock_guard l(mu_);
        --counts_.open;
      }
      reply(std::move(result));
    };
    if (hold_) {
      held_.push_back(std::move(finish));
      return;
    }
    if (overview && overview_delay_.count() > 0) {
      delayed_.emplace_back([delay = overview_delay_, finish = std::move(finish)]() mutable {
        std::this_thread::sleep_for(delay);
        finish();
      });
      return;
    }
    lock.unlock();
    finish();
  }

  Canned canned_;
  std::shared_ptr<const std::atomic<bool>> offline_;
  mutable std::mutex mu_;
  std::optional<AgentError> failure_;
  bool hold_ = false;
  std::vector<std::function<void()>> held_;
  std::chrono::milliseconds overview_delay_{0};
  std::vector<std::thread> delayed_;
  mutable Counts counts_;
};

}  // namespace vek::agent::testing
