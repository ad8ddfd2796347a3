#include "app/logic/main/database.h"

#include "app/logic/config/config.h"
#include "data/at_rest.h"
#include "data/db/db.h"
#include "data/encrypt.h"
#include "data/sync_fundamentals/fetch.h"
#include "data/yahoo/client.h"
#include "log/log.h"

namespace vek::app::main {

namespace {
namespace database_detail {

data::db::KeychainOutcome delete_item(data::keychain::KeyStore* store, std::string_view service,
                                      std::string_view account) {
  using Kind = data::db::KeychainOutcome::Kind;
  if (!store) return {Kind::Failed, "no keychain"};
  auto r = store->remove(service, account);
  if (r) return {Kind::Deleted, ""};
  switch (r.error().kind) {
    case data::keychain::KeyError::Kind::NoEntry: return {Kind::Missing, ""};
    case data::keychain::KeyError::Kind::BadEntry: return {Kind::Unaddressable, r.error().message};
    case data::keychain::KeyError::Kind::Failure: return {Kind::Failed, r.error().message};
  }
  return {Kind::Failed, r.error().message};
}

}  // namespace database_detail
}  // namespace

void show_too_old(Alerts& alerts, const std::string& error_text) {
  alerts.error("This copy of Vek is too old for your data",
               error_text +
                   "\n\nA newer version of Vek wrote this database, and this copy is older. Start that newer "
                   "version, or update Vek. No data was changed.");
}

OpenOutcome open_database(const data::RuntimeHandle& runtime, const std::filesystem::path& data_dir,
                          bool /*defer_index_seed: the search index arrives with the notes vault*/,
                          data::keychain::KeyStore* keystore, Alerts& alerts,
                          const data::net::NetEnvironment& net) {
  data::db::OpenOptions options;
  options.keychain = [keystore](std::string_view service, std::string_view account) {
    return database_detail::delete_item(keystore, service, account);
  };
  auto opened = runtime.block_on(
      [&] { return data::db::open(data_dir / "vek.db", data::sql::OpenMode::ReadWriteCreate, options); });
  if (opened) {
    data::yahoo::YahooClientConfig config;
    config.quote_ttl = std::chrono::seconds(30);
    config.bars_ttl = std::chrono::seconds(3600);
    config.requests_per_second = 2;
    std::shared_ptr<data::yahoo::YahooClient> market_data;
    // Without market data the database is still worth opening.
    if (auto client = data::yahoo::YahooClient::create(config, net))
      market_data = std::move(*client);
    else
      vek::log::warn(kLogTarget, "yahoo client build failed; market data disabled: " + client.error().fmt());
    return {OpenDatabase{std::move(*opened), std::move(market_data)}, std::nullopt};
  }

  const data::DataError& err = opened.error();
  if (err.is<data::DataError::DatabaseFromNewerVersion>()) {
    vek::log::error(kLogTarget, "refusing to open database from newer build: " + err.fmt());
    show_too_old(alerts, err.fmt());
    return {std::nullopt, 1};
  }
  vek::log::error(kLogTarget, "database open failed; continuing degraded: " + err.fmt());
  alerts.error(
      "Vek could not open its database",
      err.fmt() +
          "\n\nVek will still open so Settings stay reachable, but holdings cannot be shown or synced until "
          "this is resolved. The database file was not modified.");
  return {};
}

}  // namespace vek::app::main

namespace vek::app::main::steps_impl {

void open_database(StartupContext& ctx, const Platform& p) {
  const data::net::NetEnvironment net =
      p.net_environment ? p.net_environment() : data::net::NetEnvironment::production();
  OpenOutcome out = main::open_database(ctx.runtime_handle, *ctx.data_dir, ctx.startup.defer_index_seed,
                                        key_source(ctx, p).store.get(), *p.alerts, net);
  if (out.exit_status) {
    ctx.exit_status = out.exit_status;
    return;
  }
  if (out.database) {
    ctx.db_pool = std::move(out.database->pool);
    ctx.yahoo_client = std::move(out.database->market_data);
    return;
  }
  ctx.mode = Mode::Degraded;
  // A working database this run could not open may be damaged: its exit must not
  // encrypt it over the good copy.
  if (ctx.at_rest) ctx.at_rest->keep_blob = data::at_rest::KeepBlob::WorkingDbUnopened;
}

void network_settings(StartupContext& ctx, const Platform&) {
  // Loaded again: the settings read here are the ones on disk now.
  ctx.network = read_network_settings(config::load_or_empty(), ctx.startup);
}

void market_data_client(StartupContext& ctx, const Platform&) {
  // Present or absent, the one client of this run.
  ctx.market_data->set(ctx.yahoo_client);
}

void filings_client(StartupContext& ctx, const Platform& p) {
  const data::net::NetEnvironment net =
      p.net_environment ? p.net_environment() : data::net::NetEnvironment::production();
  // Without the Yahoo side there is nothing to fetch fundamentals with; the allowlist
  // check has logged its refusal.
  auto yahoo = data::yahoo_fundamentals::create_client(net);
  if (!yahoo) return;
  auto sources = std::make_shared<data::sync_fundamentals::FundamentalsSources>();
  sources->yahoo = std::move(*yahoo);
  if (auto edgar = data::edgar::EdgarClient::create(net))
    sources->edgar = std::move(*edgar);
  else
    vek::log::warn(kLogTarget, "edgar client build failed; fundamentals are Yahoo-only");
  ctx.fundamentals = std::move(sources);
}

}  // namespace vek::app::main::steps_impl
