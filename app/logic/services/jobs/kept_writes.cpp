/*
 * Keeps typed work the database has not stored in a file beside it in memory, and stores it at a
 * later start if the account is still as it was. KeptWrites holds two sets under one mutex: left_,
 * read once from an earlier run's file, and mine_, added in this run; adding or dropping an entry
 * rewrites the file from both. The file is read before the first write, so earlier entries are
 * carried over and not lost. At the start, left_over goes through apply_kept_writes, whose
 * outcomes make the notice, and settle_left_over then leaves only the entries to try again.
 */
#include "app/logic/services/jobs/kept_writes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "app/logic/services/jobs/snapshot_jobs.h"
#include "core/datetime.h"
#include "core/spoken_list.h"
#include "data/private_file.h"
#include "data/repo/accounts.h"
#include "data/sha256.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kLog = "vek";

// These words are part of the file's layout, and the reader finds a kind by comparing with them: a
// changed word makes entries already on disk unread.
std::string_view kind_key(KeptKind kind) {
  switch (kind) {
    case KeptKind::Positions: return "positions";
    case KeptKind::AccountDisplay: return "account_display";
    case KeptKind::Told: return "told";
  }
  return "told";
}

json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// An absent key and a null both read as no value; a value that is not a string throws, which costs
// the entry and not the file.
std::optional<std::string> read_optional(const json& j, const char* key) {
  if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
  return j.at(key).get<std::string>();
}

// Serves both the file and rows_digest. A changed field or number format therefore also changes
// the digests, and entries kept before the change would look as if their account had been edited.
// Decimals go as text, so no digit is lost to floating point.
json row_json(const data::repo::HoldingSnapshot& row) {
  return json{{"account", row.account_id.str()},
              {"security", row.security_id.str()},
              {"as_of", core::format_date(row.as_of)},
              {"quantity", row.quantity.to_string()},
              {"cost_basis", row.cost_basis.to_string()},
              {"currency", std::string(core::code(row.currency))},
              {"value", row.value ? json(row.value->to_string()) : json(nullptr)},
              {"source", row.source}};
}

// Throws on an absent key, a wrong type or a text that is no decimal; read_kept_writes_text
// catches it and counts the entry as unread.
core::Decimal decimal_of(const json& j, const char* key) {
  auto parsed = core::Decimal::parse(j.at(key).get<std::string>());
  if (!parsed) throw std::invalid_argument(std::string("bad decimal in ") + key);
  return *parsed;
}

core::Currency currency_of(const json& j) {
  auto c = core::parse_currency(j.at("currency").get<std::string>());
  if (!c) throw std::invalid_argument("bad currency");
  return *c;
}

// The reverse of row_json. Each key must be there, "value" too, though that one may be null: a row
// without a worth leaves it unset.
data::repo::HoldingSnapshot row_of(const json& j) {
  data::repo::HoldingSnapshot row;
  row.account_id = core::AccountId(j.at("account").get<std::string>());
  row.security_id = core::SecurityId(j.at("security").get<std::string>());
  auto day = core::parse_date(j.at("as_of").get<std::string>());
  if (!day) throw std::invalid_argument("bad date");
  row.as_of = *day;
  row.quantity = decimal_of(j, "quantity");
  row.cost_basis = decimal_of(j, "cost_basis");
  row.currency = currency_of(j);
  if (!j.at("value").is_null()) row.value = decimal_of(j, "value");
  row.source = j.at("source").get<std::string>();
  return row;
}

// A canonical line per stored row, the rows in order, then its digest.
std::string rows_digest(std::vector<data::repo::HoldingSnapshot> rows) {
  // Ordered by security, then day, so the digest does not depend on the order in which the
  // database lists the rows. An account without rows digests the empty text, which still compares
  // like any other state.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.security_id.str() != b.security_id.str()) return a.security_id.str() < b.security_id.str();
    return a.as_of < b.as_of;
  });
  std::string text;
  for (const auto& r : rows) text += row_json(r).dump() + "\n";
  return data::sha256_hex(text);
}

// Name and colour as one comparable text. The name "Main" without a colour gives
// {"color":null,"name":"Main"}, so an unset name stays distinct from an empty one.
std::string display_of(const std::optional<std::string>& name, const std::optional<std::string>& color) {
  return json{{"name", optional_text(name)}, {"color", optional_text(color)}}.dump();
}

// Whether the store holds each of the entry's typed rows as typed.
bool rows_stored(const std::vector<data::repo::HoldingSnapshot>& stored, const KeptWrite& w) {
  // Whole rows are compared, and other rows of the account do not matter: two typed rows among
  // five stored ones count as stored, while one differing quantity does not.
  return std::all_of(w.rows.begin(), w.rows.end(), [&](const data::repo::HoldingSnapshot& typed) {
    return std::find(stored.begin(), stored.end(), typed) != stored.end();
  });
}

data::repo::RepoResult<std::vector<data::repo::HoldingSnapshot>> account_rows(
    const data::SqliteRepository& repo, const core::AccountId& account) {
  auto all = data::repo::list_holding_snapshots(repo);
  if (!all) return vek::Err(all.error());
  std::vector<data::repo::HoldingSnapshot> own;
  for (auto& r : *all)
    if (r.account_id == account) own.push_back(std::move(r));
  return own;
}

// Two layers to check: an error when the list cannot be read, and an empty optional when it reads
// but has no such account.
data::repo::RepoResult<std::optional<core::Account>> account_of(const data::SqliteRepository& repo,
                                                                const core::AccountId& id) {
  auto all = data::repo::list_accounts(repo);
  if (!all) return vek::Err(all.error());
  for (auto& a : *all)
    if (a.id == id) return std::optional<core::Account>(std::move(a));
  return std::optional<core::Account>();
}

// Compares first and writes last. The outcome starts as Failed, so an early return needs to set
// only the error; each other ending names its outcome itself.
AppliedKeptWrite apply_one(const data::SqliteRepository& repo, const KeptWrite& w) {
  AppliedKeptWrite out{w, KeptOutcome::Failed, {}};
  // A told entry carries only words and nothing to store, so it is answered before the database is
  // asked.
  if (w.kind == KeptKind::Told) {
    out.outcome = KeptOutcome::Lost;
    return out;
  }
  auto now = kept_over(repo, w.kind, w.account_id);
  if (!now) {
    out.error = now.error().fmt();
    return out;
  }
  // The store must still be as it was when the work was typed. If the digest was A then and is B
  // now, storing the typed rows could undo whatever led to B.
  if (*now != w.before) {
    // Stored by a run that stopped before it could drop the entry, or changed by another hand.
    bool stored = false;
    if (w.kind == KeptKind::Positions) {
      auto rows = account_rows(repo, w.account_id);
      // If the rows cannot be read here, the entry counts as changed since and not as stored, so
      // the person is not told of a save nobody confirmed.
      stored = rows && rows_stored(*rows, w);
    } else {
      stored = *now == display_of(w.display_name, w.color);
    }
    out.outcome = stored ? KeptOutcome::AlreadyStored : KeptOutcome::ChangedSince;
    return out;
  }
  if (w.kind == KeptKind::Positions) {
    auto tracking = [&](const core::AccountId& id) { return data::repo::account_tracking_text(repo, id); };
    // The rows are checked against the account's tracking as it is now, before anything is
    // written; a broken rule fails the entry with its own text.
    if (auto broken = check_snapshot_rows(w.rows, tracking)) {
      out.error = *broken;
      return out;
    }
    if (auto stored = store_snapshot_rows(repo, w.rows, w.securities); !stored) {
      out.error = stored.error().fmt();
      // Only a hold by another program marks the entry for another try; after any other refusal
      // the notice asks the person to type it again.
      out.again = stored.error().held_elsewhere();
      return out;
    }
  } else if (auto stored = data::repo::update_account_display(repo, w.account_id, w.display_name, w.color);
             !stored) {
    out.error = stored.error().fmt();
    out.again = stored.error().held_elsewhere();
    return out;
  }
  out.outcome = KeptOutcome::Stored;
  return out;
}

// "VTI 2 and BND 10 as of 2026-03-02".
std::string typed_rows_text(const KeptWrite& w) {
  std::vector<std::string> parts;
  // A row with a value is told by its worth, as "VTI worth 500", and its quantity is left out; the
  // others show the quantity.
  for (const auto& r : w.rows)
    parts.push_back(r.value ? r.security_id.str() + " worth " + r.value->to_string()
                            : r.security_id.str() + " " + r.quantity.to_string());
  std::string text = core::spoken_list(parts);
  if (!w.rows.empty()) text += " as of " + core::calendar_date_text(w.rows.front().as_of);
  return text;
}

// Moved to the first free "kept-writes.unread[-n]": linked there first, so an earlier one
// set aside is never written over.
vek::Result<fs::path, std::string> move_aside(const fs::path& file) {
  // The names tried are ".unread", then ".unread-2" up to ".unread-100".
  for (int n = 1; n <= 100; ++n) {
    const fs::path to = file.string() + ".unread" + (n == 1 ? std::string() : "-" + std::to_string(n));
    std::error_code ec;
    // Making a link fails when the name is taken, so the check and the claim are one step and no
    // other file can slip in between.
    fs::create_hard_link(file, to, ec);
    if (ec == std::errc::file_exists) continue;
    if (ec) {
      // A file system without links: renamed where nothing is.
      if (fs::exists(to, ec)) continue;
      fs::rename(file, to, ec);
      if (ec) return vek::Err(ec.message());
      return to;
    }
    // Until this the file has both names. If the old one cannot be removed, the caller gets an
    // error, because the path is still occupied.
    fs::remove(file, ec);
    if (ec) return vek::Err(ec.message());
    return to;
  }
  return vek::Err(std::string("every name beside it is taken"));
}

std::string typed_name_text(const KeptWrite& w) {
  return w.display_name ? "\u201c" + *w.display_name + "\u201d" : std::string("no display name");
}
}  // namespace

// Each entry has its kind, account and fingerprint; the rest depends on the kind. A new field must
// be read in read_kept_writes_text as well, or it is lost at the next start.
std::string kept_writes_text(const std::vector<KeptWrite>& writes) {
  json all = json::array();
  for (const KeptWrite& w : writes) {
    json e{{"kind", kind_key(w.kind)}, {"account", w.account_id.str()}, {"before", w.before}};
    if (w.kind == KeptKind::Told) {
      e["what"] = w.told;
    } else if (w.kind == KeptKind::Positions) {
      json rows = json::array();
      for (const auto& r : w.rows) rows.push_back(row_json(r));
      json securities = json::array();
      for (const auto& s : w.securities)
        securities.push_back({{"id", s.id.str()},
                              {"type", std::string(core::key(s.security_type))},
                              {"currency", std::string(core::code(s.currency))}});
      e["rows"] = std::move(rows);
      e["securities"] = std::move(securities);
    } else {
      e["display_name"] = optional_text(w.display_name);
      e["color"] = optional_text(w.color);
    }
    all.push_back(std::move(e));
  }
  return json{{"version", 1}, {"writes", std::move(all)}}.dump(1);
}

ReadKeptWrites read_kept_writes_text(std::string_view text) {
  ReadKeptWrites out;
  // Parsing with exceptions off turns broken text into a discarded value, which the next test
  // catches.
  const json doc = json::parse(text, nullptr, false);
  // The object test has to come before value(), which throws on anything else. A file without a
  // version counts as version 1; version 2 makes the whole file unreadable, whatever its entries
  // hold.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("writes") || !doc.at("writes").is_array() ||
      doc.value("version", json(1)) != json(1)) {
    out.readable = false;
    return out;
  }
  for (const json& e : doc.at("writes")) {
    // Each entry has its own try, so one that does not read costs only itself: of three entries
    // with one bad decimal, two come back and unread is 1.
    try {
      KeptWrite w;
      const std::string kind = e.at("kind").get<std::string>();
      const auto known = {KeptKind::Positions, KeptKind::AccountDisplay, KeptKind::Told};
      const auto it =
          std::find_if(known.begin(), known.end(), [&](KeptKind k) { return kind_key(k) == kind; });
      if (it == known.end()) throw std::invalid_argument("unknown kind " + kind);
      w.kind = *it;
      w.account_id = core::AccountId(e.at("account").get<std::string>());
      w.before = e.at("before").get<std::string>();
      if (w.kind == KeptKind::Told) {
        w.told = e.at("what").get<std::string>();
      } else if (w.kind == KeptKind::Positions) {
        for (const json& r : e.at("rows")) w.rows.push_back(row_of(r));
        // The file holds only a security's id, type and currency; manual_security makes the rest
        // again.
        for (const json& s : e.at("securities"))
          w.securities.push_back(
              manual_security(core::SecurityId(s.at("id").get<std::string>()),
                              core::security_type_from_key(s.at("type").get<std::string>()), currency_of(s)));
      } else {
        w.display_name = read_optional(e, "display_name");
        w.color = read_optional(e, "color");
      }
      // Reached only when the entry has read to its end, so a half-filled one never gets into the
      // list.
      out.writes.push_back(std::move(w));
    } catch (const std::exception& ex) {
      ++out.unread;
      log::warn(kLog,
                std::string("an entry of the typed work kept at the last quit does not read: ") + ex.what());
    }
  }
  return out;
}

// Both functions share the key, which lives as long as either of them. They dereference it
// unchecked, so it must not be null. A failure comes back as an empty optional, which the writer
// and the reader each handle.
KeptSealing sealed_with(std::shared_ptr<const data::at_rest::AtRestKey> key) {
  KeptSealing sealing;
  sealing.seal = [key](std::string_view text) -> std::optional<std::vector<uint8_t>> {
    auto sealed = data::at_rest::encrypt({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, *key);
    if (!sealed) return std::nullopt;
    return std::move(*sealed);
  };
  sealing.open = [key](std::span<const uint8_t> file) -> std::optional<std::string> {
    auto opened = data::at_rest::decrypt(file, *key);
    if (!opened) return std::nullopt;
    // Copied out, since the opened buffer ends with this call.
    return std::string(opened->view());
  };
  return sealing;
}

KeptWrites::KeptWrites(fs::path folder, KeptSealing sealing)
    : path_(std::move(folder) / kKeptWritesFile), sealing_(std::move(sealing)) {}

// The caller holds mu_. It fills left_ and, when something does not read, set_aside_ or stuck_
// too.
void KeptWrites::read_locked() const {
  // Marked as read before the work starts, so a failed read is not tried again and the file is
  // moved aside at most once a run.
  if (std::exchange(read_, true)) return;
  auto bytes = data::private_file::read_all(path_);
  std::optional<std::string> why;
  ReadKeptWrites got;
  if (!bytes) {
    // No file is the usual case: nothing was kept, and there is nothing to tell.
    if (bytes.error().code == ENOENT) return;
    why = "it could not be read: " + bytes.error().message;
  } else {
    std::optional<std::string> text = *bytes;
    // Without an opener the bytes are taken as plain text.
    if (sealing_.open) text = sealing_.open({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    if (!text) {
      why = "this run's key does not open it";
    } else {
      got = read_kept_writes_text(*text);
      if (!got.readable) why = "it is not in a form this Vek reads";
    }
  }
  // Entries that did read are used even when others did not; the next write puts them into a new
  // file while the old one is kept whole.
  left_ = std::move(got.writes);
  if (!why && got.unread == 0) return;
  // Kept whole where no later write goes, and told: what did not read is nobody's to drop.
  SetAsideKeptWrites aside{path_, why.value_or(std::string()), why ? 0 : got.unread, {}};
  if (auto moved = move_aside(path_)) {
    aside.file = std::move(moved).value();
  } else {
    // The unread file still holds the path, so write_locked writes nothing for the rest of the
    // run.
    stuck_ = true;
    aside.move_error = moved.error();
  }
  log::warn(kLog, "typed work kept earlier does not read",
            {{"file", aside.file.string()},
             {"why", why ? *why : std::to_string(got.unread) + " entries do not read"},
             {"moved", aside.move_error.empty() ? "yes" : "no: " + aside.move_error}});
  set_aside_ = std::move(aside);
}

// The file is rewritten before the id comes back. A failure to write it is only logged: the caller
// gets an id all the same, and the entry stays in memory for the next rewrite.
uint64_t KeptWrites::keep(KeptWrite write) {
  std::lock_guard lock(mu_);
  const uint64_t id = next_++;
  mine_.emplace(id, std::move(write));
  write_locked();
  return id;
}

void KeptWrites::forget(uint64_t id) {
  std::lock_guard lock(mu_);
  // An id that is unknown or already dropped changes nothing, so the file is not rewritten for it.
  if (mine_.erase(id)) write_locked();
}

// What a refusal means depends on the quit: before it the entry is dropped, once it has begun the
// entry stays in the file for the next start.
void KeptWrites::refused(uint64_t id) {
  std::lock_guard lock(mu_);
  if (quitting_) {
    log::warn(kLog, "typed work another program's hold refused at the quit is kept for the next start",
              {{"file", path_.string()}});
    return;
  }
  if (mine_.erase(id)) write_locked();
}

void KeptWrites::lost_at_quit(std::string what) {
  std::lock_guard lock(mu_);
  KeptWrite w;
  w.kind = KeptKind::Told;
  w.told = std::move(what);
  // The id is given to nobody, so neither forget nor refused can drop this entry, and it stays
  // until the next start tells it.
  mine_.emplace(next_++, std::move(w));
  write_locked();
}

void KeptWrites::quit_begins() {
  std::lock_guard lock(mu_);
  quitting_ = true;
}

bool KeptWrites::quit_begun() const {
  std::lock_guard lock(mu_);
  return quitting_;
}

// Hands out a copy, so the entries can be applied without holding the lock; they stay in left_ and
// in the file until settle_left_over.
std::vector<KeptWrite> KeptWrites::left_over() const {
  std::lock_guard lock(mu_);
  read_locked();
  return left_;
}

std::optional<SetAsideKeptWrites> KeptWrites::take_set_aside() {
  std::lock_guard lock(mu_);
  read_locked();
  // Handed out once: a second call gets nothing, so the same file is not told twice.
  return std::exchange(set_aside_, std::nullopt);
}

// To be called after the left-over entries were applied, with those to try again. An empty list
// drops them all, and the file goes too if this run has kept nothing.
void KeptWrites::settle_left_over(std::vector<KeptWrite> again) {
  std::lock_guard lock(mu_);
  read_locked();
  // With nothing left over there is nothing to settle; the argument is ignored and the file is not
  // touched.
  if (left_.empty()) return;
  left_ = std::move(again);
  write_locked();
}

void KeptWrites::write_locked() {
  // Has to come first: it brings the earlier run's entries into left_ before their file is
  // replaced, and it may set stuck_.
  read_locked();
  // A file this run cannot read (another key, a newer layout) is never written over.
  if (stuck_) {
    log::warn(kLog, "typed work is not kept: an unread file from an earlier run holds its place",
              {{"file", path_.string()}});
    return;
  }
  std::vector<KeptWrite> all = left_;
  for (const auto& [id, w] : mine_) all.push_back(w);
  // No file stands for nothing kept, as the reader takes it.
  if (all.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
    return;
  }
  const std::string text = kept_writes_text(all);
  std::optional<std::vector<uint8_t>> sealed;
  if (sealing_.seal) {
    sealed = sealing_.seal(text);
    // When sealing fails, the file on disk stays as it was; the text is not written unsealed
    // instead.
    if (!sealed) {
      log::warn(kLog, "typed work could not be sealed for the next start; not kept");
      return;
    }
  }
  const fs::path tmp = path_.string() + ".tmp";
  auto written = sealed ? data::private_file::replace(path_, tmp, std::span<const uint8_t>(*sealed))
                        : data::private_file::replace(path_, tmp, std::string_view(text));
  if (!written)
    log::warn(kLog, "typed work could not be kept for the next start: " + written.error().message);
}

// The fingerprint an entry's "before" is compared with. It must have been taken here for the same
// kind and account, or apply_one takes the account for changed.
data::repo::RepoResult<std::string> kept_over(const data::SqliteRepository& repo, KeptKind kind,
                                              const core::AccountId& account) {
  if (kind == KeptKind::Positions) {
    auto rows = account_rows(repo, account);
    if (!rows) return vek::Err(rows.error());
    return rows_digest(std::move(*rows));
  }
  auto found = account_of(repo, account);
  if (!found) return vek::Err(found.error());
  // Differs from every text display_of gives, as those are JSON objects, so an account deleted or
  // added since shows as a change.
  if (!*found) return std::string("none");
  return display_of((*found)->display_name, (*found)->color);
}

std::vector<AppliedKeptWrite> apply_kept_writes(const data::SqliteRepository& repo,
                                                const std::vector<KeptWrite>& writes) {
  std::vector<AppliedKeptWrite> out;
  // In the given order, each compared with the store as the entries before it left it; one that
  // fails does not stop the rest.
  for (const KeptWrite& w : writes) {
    out.push_back(apply_one(repo, w));
    const AppliedKeptWrite& a = out.back();
    log::info(kLog, "typed work kept at the last quit",
              {{"account", w.account_id.str()},
               {"kind", std::string(kind_key(w.kind))},
               {"outcome", a.outcome == KeptOutcome::Stored          ? "stored"
                           : a.outcome == KeptOutcome::AlreadyStored ? "already stored"
                           : a.outcome == KeptOutcome::ChangedSince  ? "changed since"
                           : a.outcome == KeptOutcome::Lost          ? "not stored: " + w.told
                                                                     : "failed: " + a.error}});
  }
  return out;
}

std::string kept_writes_notice(const std::vector<AppliedKeptWrite>& applied,
                               const std::function<std::string(const core::AccountId&)>& names) {
  std::string text;
  for (const AppliedKeptWrite& a : applied) {
    const KeptWrite& w = a.write;
    if (w.kind == KeptKind::Told) {
      text += w.told +
              ": another program held the database as Vek quit, so the change was not saved. Make it "
              "again. ";
      continue;
    }
    const std::string account = "\u201c" + names(w.account_id) + "\u201d";
    const std::string what = w.kind == KeptKind::Positions
                                 ? "The positions typed for " + account + " (" + typed_rows_text(w) + ")"
                                 : "The display name typed for " + account + " (" + typed_name_text(w) + ")";
    // Positions are spoken of in the plural, a display name in the singular.
    const bool many = w.kind == KeptKind::Positions;
    const std::string them = many ? "them" : "it";
    switch (a.outcome) {
      case KeptOutcome::Stored:
      case KeptOutcome::AlreadyStored: text += what + (many ? " are" : " is") + " stored now. "; break;
      case KeptOutcome::ChangedSince:
        text += what + (many ? " were" : " was") + " not stored: the account changed since. Type " + them +
                " again if " + (many ? "they still hold" : "it still holds") + ". ";
        break;
      // Only told entries end as Lost, and those were answered above; the case is here so that the
      // switch names each outcome.
      case KeptOutcome::Lost:
      case KeptOutcome::Failed:
        // The promise to try again holds as long as the caller hands these entries to
        // settle_left_over, which keeps them in the file.
        text +=
            what + " could not be stored (" + a.error + "). " +
            (a.again ? std::string("Vek tries again when it next starts. ") : "Type " + them + " again. ");
        break;
    }
  }
  // Each sentence ends with a space to part it from the next, and the last one is dropped here.
  // With nothing applied the text stays empty.
  if (!text.empty()) text.pop_back();
  return text;
}

std::string set_aside_notice(const SetAsideKeptWrites& aside) {
  std::string text;
  if (aside.unread == 0)
    text = "The typed work Vek kept when it last quit could not be read (" + aside.why +
           "), so none of it was stored.";
  else if (aside.unread == 1)
    text = "One entry of the typed work Vek kept when it last quit could not be read, so it was not stored.";
  else
    text =
        std::to_string(aside.unread) +
        " entries of the typed work Vek kept when it last quit could not be read, so they were not stored.";
  // A move error means the file is still at its old path and this run keeps no typed work, so the
  // person is told both.
  if (!aside.move_error.empty())
    return text + " The file stays at " + aside.file.string() +
           " (it could not be moved aside: " + aside.move_error +
           "), and Vek writes no typed work over it this run.";
  return text + " The file as it was is kept at " + aside.file.string() + ".";
}

}  // namespace vek::app::jobs
