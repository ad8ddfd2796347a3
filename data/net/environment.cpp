/*
 * Builds the two settings bundles a network client can be given: real services over https, or one
 * local port standing in for all of them. The main difference in state is the budgets: production
 * environments share one process-wide object, while each loopback environment gets its own.
 */
#include "data/net/environment.h"

#include "data/net/host_budget.h"

namespace vek::data::net {

const std::string_view kWebHost = VEK_WEB_HOST;
const std::string_view kReleaseHost = VEK_RELEASE_HOST;
const std::string_view kEdgarContactUrl = VEK_EDGAR_CONTACT_URL;
const std::string_view kEdgarContactEmail = VEK_EDGAR_CONTACT_EMAIL;

namespace {
namespace environment_detail {
std::string environment_https(std::string_view host) { return "https://" + std::string(host); }
}  // namespace environment_detail
}  // namespace

NetEnvironment NetEnvironment::production() {
  using namespace environment_detail;  // NOLINT: function scope
  // Budgets are per host for the whole process, whoever builds the client.
  static const auto process_budgets = std::make_shared<HostBudgets>(HostBudget{});
  NetEnvironment env;
  env.allowlist = default_hosts();
  env.bases = ServiceBases{
      .yahoo_query1 = environment_https(kYahooQueryHost1),
      .yahoo_query2 = environment_https(kYahooQueryHost2),
      .yahoo_cookie = environment_https(kYahooCookieHost),
      .snaptrade = environment_https(kSnapTradeHost),
      .release_feed = environment_https(kWebHost),
      .edgar = environment_https(kEdgarHost),
  };
  env.budgets = process_budgets;
  env.clock = SystemClock::shared();
  return env;
}

NetEnvironment NetEnvironment::loopback(uint16_t port, std::shared_ptr<const Clock> clock) {
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  NetEnvironment env;
  // Ports are not part of an entry: host_of drops them, so this one matches whatever port is
  // passed.
  env.allowlist = Allowlist{{"127.0.0.1"}};
  // Filled by position, one base for each of the six members; a service added to ServiceBases
  // without an entry here would get an empty base.
  env.bases = ServiceBases{base, base, base, base, base, base};
  // A fresh object per call keeps one test's requests from using up another's permits.
  env.budgets = std::make_shared<HostBudgets>(HostBudget{});
  env.clock = std::move(clock);
  env.require_https = false;
  env.use_system_proxy = false;
  return env;
}

}  // namespace vek::data::net
