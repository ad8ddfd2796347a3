#include "app/logic/startup/database.h"

#include <mutex>

#include "app/logic/services/jobs/data_jobs.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/support/config/config.h"
#include "data/at_rest.h"
#include "data/db/db.h"
#include "data/encrypt.h"
#include "data/held_folder.h"
#include "data/notes_vault/disk_vault.h"
#include "data/search/seed.h"
#include "data/sync_fundamentals/fetch.h"
#include "data/yahoo/client.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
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
}  // namespace

void attach_index_and_vault(OpenDatabase& db, const data::RuntimeHandle& runtime,
                            const std::filesystem::path& data_dir, bool defer_index_seed) {
  auto index = data::search::Index::open(data_dir);
  if (index) {
    db.symbol_index = index->index;
  } else {
    vek::log::warn("vek", "symbol index open failed at " +
                              data::held_folder::shown(data::search::Index::folder(data_dir)) + ": " +
                              data::held_folder::text_as_shown(index.error().fmt()));
    // Behind from the start: the commit loop tells the person and keeps trying to open it.
    db.symbol_index = data::search::Index::unopened(data_dir, std::move(index).error());
  }
  db.repository = std::make_shared<data::SqliteRepository>(db.pool, db.symbol_index);

  const std::filesystem::path vault_dir = services::notes_vault_dir_in(data_dir);
  using data::notes_vault::DiskVault;
  if (auto vault = DiskVault::open(vault_dir, runtime.shared_clock(), DiskVault::RecordWrite::Later)) {
    // Off the start's thread.
    services::write_vault_records(runtime, {*vault});
    db.repository->set_vault(std::move(*vault));
  } else {
    vek::log::warn("vek", "notes vault unavailable at " + data::held_folder::shown(vault_dir) + ": " +
                              vault.error().fmt() + "; notes stay in the database only");
  }
  db.sparkline_cache = std::make_shared<data::history::SparklineCache>();

  if (!db.symbol_index) return;
  if (defer_index_seed) {
    db.index_seed_pending = true;
    return;
  }
  // The seed empties an index kept from the last run first, and keeps its marker.
  data::search::seed_from_repository(*db.repository, runtime, *db.symbol_index);
}

void show_too_old(Alerts& alerts, const std::string& error_text) {
  alerts.error("This copy of Vek is too old for your data",
               error_text +
                   "\n\nA newer version of Vek wrote this database, and this copy is older. Start that newer "
                   "version, or update Vek. No data was changed.");
}

OpenOutcome open_database(const data::RuntimeHandle& runtime, const std::filesystem::path& data_dir,
                          bool defer_index_seed, data::keychain::KeyStore* keystore, Alerts& alerts,
                          const data::net::NetEnvironment& net) {
  data::db::OpenOptions options;
  options.keychain = [keystore](std::string_view service, std::string_view account) {
    return delete_item(keystore, service, account);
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
    OpenDatabase out{std::move(*opened), std::move(market_data)};
    attach_index_and_vault(out, runtime, data_dir, defer_index_seed);
    return {std::move(out), std::nullopt};
  }

  const data::DataError& err = opened.error();
  if (err.is<data::DataError::DatabaseFromNewerVersion>()) {
    vek::log::error(kLogTarget, "refusing to open database from newer build: " + err.fmt());
    show_too_old(alerts, err.fmt());
    return {std::nullopt, 1};
  }
  vek::log::error(kLogTarget, "database open failed; continuing degraded: " + err.fmt());
  std::string kept = "The database file was not modified.";
  // A migration that failed may follow others of this start, which stay applied: the copy
  // taken before them is the state to go back to, and the person needs its name and place.
  if (const auto* failed = err.as<data::DataError::Migration>(); failed && failed->backup)
    kept = "Before updating the database, Vek kept a copy of it as it was: " +
           failed->backup->filename().string() + " in " +
           data::held_folder::shown(failed->backup->parent_path()) +
           ". Updates of this start before the one that failed, if any, stay in vek.db.";
  alerts.error(
      "Vek could not open its database",
      data::held_folder::text_as_shown(err.fmt()) +
          "\n\nVek will still open so Settings stay reachable, but holdings cannot be shown or synced "
          "until this is resolved. " +
          kept);
  return {};
}

}  // namespace vek::app::startup

namespace vek::app::startup::steps_impl {

void open_database(StartupContext& ctx, const Platform& p) {
  const data::net::NetEnvironment net =
      p.net_environment ? p.net_environment() : data::net::NetEnvironment::production();
  OpenOutcome out = startup::open_database(ctx.runtime_handle, data_root(ctx), ctx.startup.defer_index_seed,
                                           key_source(ctx, p).store.get(), *p.alerts, net);
  if (out.exit_status) {
    ctx.exit_status = out.exit_status;
    return;
  }
  if (out.database) {
    ctx.db_pool = std::move(out.database->pool);
    ctx.yahoo_client = std::move(out.database->market_data);
    ctx.repository = std::move(out.database->repository);
    ctx.symbol_index = std::move(out.database->symbol_index);
    ctx.index_seed_pending = out.database->index_seed_pending;
    ctx.sparkline_cache = std::move(out.database->sparkline_cache);
    if (ctx.rescued) {
      // From here on a removal of the database is saved out of it as soon as it is seen.
      std::lock_guard lock(ctx.rescued->mu);
      ctx.rescued->handle = ctx.at_rest;
      ctx.rescued->pool = ctx.db_pool;
      if (ctx.at_rest) ctx.rescued->db_file = data::held_folder::identity_at(ctx.at_rest->db_path);
      ctx.rescued->startup_encryption = ctx.startup.encryption;
    }
    // Writers only mark the index dirty; this commits within 200 ms for the whole run, and
    // refills an index that fell behind (a full disk) from the database.
    if (ctx.symbol_index)
      data::search::run_commit_loop(ctx.runtime_handle, ctx.symbol_index,
                                    {data::search::refill_from(ctx.repository), jobs::tell_index_behind});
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

}  // namespace vek::app::startup::steps_impl
