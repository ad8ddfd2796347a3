/*
 * Turns stored sector payloads into a map by security id, and writes profiles, regions and
 * currencies back. A load decodes the profile rows first and then lets the stored company
 * overviews fill the securities that are still without a sector, so the second step depends on
 * what the first one found. The writes share one helper that reduces a statement's result to
 * success or failure. A profile that placed nothing is merged in the SQL itself, without a read
 * beforehand.
 */
#include "data/repo/sector_profiles.h"

#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"
#include "data/stored/values.h"
#include "log/log.h"

namespace vek::data::repo {

namespace {

// Drops the count of changed rows, so an update whose ticker matches no security returns the same
// success as one that changed several.
RepoResult<vek::Unit> run_profile_statement(const SqliteRepository& repo, std::string_view sql,
                                            const sql::Params& params) {
  VEK_TRY(pooled_execute(repo, sql, params));
  return vek::Unit{};
}

}  // namespace

namespace {

// The sector each stored company overview names, by the security whose ticker it is for:
// the same field a profile fetch reads for a stock, kept with the overview.
constexpr std::string_view kOverviewSectorsSql =
    "SELECT s.id AS security_id, CASE WHEN json_type(o.payload_json, '$.sector') = 'text' THEN "
    "json_extract(o.payload_json, '$.sector') END AS sector, CASE WHEN json_type(o.payload_json, "
    "'$.industry') = 'text' THEN json_extract(o.payload_json, '$.industry') END AS industry FROM securities "
    "s "
    "JOIN security_overview o ON o.symbol = UPPER(s.ticker) WHERE json_valid(o.payload_json)";

// Each security without a profile that places it (none stored, or one that found nothing)
// takes its overview's sector whole, as a fetched profile of that sector would: with the
// network away no profile is fetched, and the overview read before says where it is.
RepoResult<vek::Unit> add_overview_sectors(const SqliteRepository& repo,
                                           std::map<std::string, core::SectorProfile>& profiles) {
  // The join compares the upper-cased ticker with the overview's symbol as stored, so a ticker
  // "abc" finds the overview "ABC". Two securities sharing a ticker each give a row and each get
  // the sector.
  VEK_TRY(auto rows, pooled_query(repo, kOverviewSectorsSql));
  for (const sql::Row& row : rows) {
    RowReader read(row);
    std::string security = read.text("security_id");
    const std::optional<std::string> named = read.optional_text("sector");
    std::optional<std::string> industry = read.optional_text("industry");
    // The reader is asked once, after its three columns: a failed read ends the whole load here,
    // before any of the values is used.
    VEK_TRY(read.status());
    // The query gives NULL when the payload has no sector or holds one that is not text, such as a
    // number.
    if (!named) continue;
    const core::Sector sector = core::Sector::parse(*named);
    // An entry for an unclassified sector would place the security no better than having no
    // profile.
    if (sector == core::Sector::Unclassified) continue;
    auto it = profiles.find(security);
    // A stored profile with entries wins over the overview. One with an empty entry list goes on,
    // and is the reason for insert_or_assign below: a plain insert would leave the empty profile
    // in place.
    if (it != profiles.end() && !it->second.entries.empty()) continue;
    // The weight 1 is the whole: the security counts entirely towards this one sector.
    core::SectorEntry entry{sector, std::nullopt, core::Decimal(1)};
    // An empty industry text is treated like a missing one, so the entry never carries "" as an
    // industry.
    if (industry && !industry->empty()) entry.industry = std::move(industry);
    profiles.insert_or_assign(std::move(security),
                              core::SectorProfile{{std::move(entry)}, core::Coverage::Full});
  }
  return vek::Unit{};
}

}  // namespace

RepoResult<std::map<std::string, core::SectorProfile>> load_sector_profiles(const SqliteRepository& repo) {
  // The result draws on sector_profiles, securities and security_overview together, so a change to
  // any of the three tables can change what this key stands for.
  return cached_copy(
      repo, "sector_profiles", [&]() -> RepoResult<std::map<std::string, core::SectorProfile>> {
        VEK_TRY(auto rows, pooled_query(repo, "SELECT security_id, payload_json FROM sector_profiles"));
        std::map<std::string, core::SectorProfile> out;
        for (const sql::Row& row : rows) {
          RowReader read(row);
          std::string security = read.text("security_id");
          const std::string payload = read.text("payload_json");
          // An unreadable column fails the load, while a payload that is readable text but no
          // profile costs its own row alone.
          VEK_TRY(read.status());
          auto profile = core::sector_profile::from_json(payload);
          if (!profile) {
            log::warn(kLogTarget, "sector profile parse: " + profile.error().message,
                      {{"security", security}});
            // The security stays out of the map, so the overview step below can still give it a
            // sector.
            continue;
          }
          out.insert_or_assign(std::move(security), std::move(*profile));
        }
        // Has to follow the loop: it looks into the map to see which securities are placed
        // already. Run earlier, its sectors would be overwritten by stored profiles with no
        // entries.
        VEK_TRY(add_overview_sectors(repo, out));
        return out;
      });
}

RepoResult<vek::Unit> upsert_sector_profile(const SqliteRepository& repo, std::string_view security_id,
                                            const core::SectorProfile& profile) {
  return upsert_sector_profile(repo, security_id, profile, core::now_utc());
}

RepoResult<vek::Unit> upsert_sector_profile(const SqliteRepository& repo, std::string_view security_id,
                                            const core::SectorProfile& profile, core::Instant fetched_at) {
  // Both CASE tests look at the incoming coverage, so the coverage column and the payload change
  // together or not at all. With 'full' stored and 'unknown' arriving, fetched_at moves and the
  // other two keep their values. Without a stored row there is no conflict, and an unknown profile
  // is inserted as it is.
  return run_profile_statement(
      repo,
      "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(security_id) DO UPDATE SET fetched_at = excluded.fetched_at, coverage = CASE WHEN "
      "excluded.coverage = 'unknown' THEN sector_profiles.coverage ELSE excluded.coverage END, payload_json "
      "= "
      "CASE WHEN excluded.coverage = 'unknown' THEN sector_profiles.payload_json ELSE excluded.payload_json "
      "END",
      {security_id, stored::timestamp_text(fetched_at), profile.coverage.column_text(),
       core::sector_profile::to_json(profile)});
}

RepoResult<vek::Unit> set_security_region(const SqliteRepository& repo, std::string_view symbol,
                                          std::string_view region) {
  // The symbol is folded here and the ticker in SQL, and the two must fold alike for the
  // comparison to hold. A security whose ticker is NULL is never matched, since UPPER(NULL) equals
  // nothing.
  return run_profile_statement(repo, "UPDATE securities SET region = ? WHERE UPPER(ticker) = ?",
                               {region, core::unicode::ascii_upper(symbol)});
}

RepoResult<vek::Unit> set_security_currency(const SqliteRepository& repo, std::string_view symbol,
                                            core::Currency currency) {
  // The currency is written as its code text, the form the securities upsert also stores in this
  // column.
  return run_profile_statement(repo, "UPDATE securities SET currency = ? WHERE UPPER(ticker) = ?",
                               {std::string(code(currency)), core::unicode::ascii_upper(symbol)});
}

}  // namespace vek::data::repo
