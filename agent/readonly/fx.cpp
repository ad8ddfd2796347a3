/*
 * Gathers what converting money for an agent needs: the user's base currency from the
 * configuration files and the stored rates from the database. The two halves fail differently: an
 * unusable setting falls back to US dollars, while unreadable rates fail the whole call. The rates
 * are built from their rows inside the repository's read cache, and load_fx copies them into the
 * context it returns.
 */
#include "agent/readonly/fx.h"

#include <map>
#include <utility>

#include "core/config/config.h"
#include "data/config/config_store.h"
#include "data/repo/fx_rates.h"
#include "data/repo/read_cache.h"
#include "log/log.h"

namespace vek::agent::readonly {

namespace {

constexpr std::string_view kLogTarget = "vek_agent::fx";

}  // namespace

vek::core::Currency base_currency(const std::filesystem::path& config_folder) {
  namespace config = vek::core::config;
  auto layers = vek::data::config::read_layers(config_folder);
  if (!layers) {
    // Only unreadable files leave a warning; a missing key, a value that is not a string and an
    // unknown code fall back to USD silently.
    log::warn(kLogTarget, "failed to load layered config: " + layers.error().fmt());
    return vek::core::Currency::USD;
  }
  const config::ConfigTable merged = layers->merged();
  const config::ConfigValue* value = config::get_dotted(merged, "general.base_currency");
  if (!value || !value->as_string()) return vek::core::Currency::USD;
  return vek::core::parse_currency(*value->as_string()).value_or(vek::core::Currency::USD);
}

ReadResult<FxContext> load_fx(const ReadOnlyPool& pool, const std::filesystem::path& config_folder) {
  FxContext context;
  // The settings are read before the rates; a save in between is seen or not.
  context.base = base_currency(config_folder);

  VEK_TRY(auto rates, load_fx_rates(pool));
  // The kept rates are shared and const, so the context takes its own copy. A caller that needs
  // the rates alone can avoid the copy by calling load_fx_rates.
  context.rates = *rates;
  return context;
}

ReadResult<std::shared_ptr<const vek::core::FxRates>> load_fx_rates(const ReadOnlyPool& pool) {
  auto repo = repository_over(pool);
  // The rates as built from the rows, kept while the rates stay.
  return to_agent(repo.read_cache().get<vek::core::FxRates>(
      "agent_fx_rates", vek::data::repo::CountedTable::FxRates,
      [&]() -> vek::data::repo::RepoResult<vek::core::FxRates> {
        VEK_TRY(auto rows, vek::data::repo::load_fx_rates_since(repo, std::nullopt));
        // Collected in ordered maps first, so that a repeated currency and date leaves one rate,
        // the later row's, and each currency's dates reach FxRates in ascending order.
        std::map<vek::core::Currency, std::map<vek::core::Date, vek::core::Decimal>> by_currency;
        for (auto& row : rows)
          by_currency[row.currency].insert_or_assign(row.date, std::move(row.usd_per_unit));
        vek::core::FxRates built;
        for (auto& [currency, points] : by_currency)
          for (auto& [date, rate] : points) built.insert(currency, date, std::move(rate));
        return built;
      }));
}

ReadResult<FxContext> load_fx(const ReadOnlyPool& pool) {
  return load_fx(pool, vek::data::config::config_folder());
}

}  // namespace vek::agent::readonly
