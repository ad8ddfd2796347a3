/*
 * Records what the store code asks of the vault and the index in public fields, so a test can run
 * an operation and then look at what arrived. The vault can also be told to fail or to throw on
 * writing and trashing, and in both cases nothing is recorded. Its two tag functions read and
 * rewrite the first line of a note and keep no state.
 */
#pragma once
// Stand-ins for the notes vault and the search index. The vault's note format is a
// first line "tags: a,b" followed by the body; anything else is not a note file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/notes_vault/notes_vault.h"
#include "data/search_index.h"

namespace vek::data::store_testing {

class FakeVault : public notes_vault::NotesVault {
 public:
  using NotesVault::NotesVault;

  // Tags are kept as the names the look-up gave at the time of writing, so a later rename does not
  // change the record.
  struct Written {
    core::UserEvent note;
    std::vector<std::string> tag_names;
    bool agent_authored;
  };
  std::vector<Written> written;
  std::vector<std::string> trashed;
  int meta_saves = 0;
  std::optional<std::string> fail_with;  // write_note and trash_note fail with this
  // Checked before fail_with, so an exception wins when both are set.
  bool throw_instead = false;

  vek::Result<vek::Unit, DataError> write_note(const core::UserEvent& note,
                                               const notes_vault::TagNameLookup& tag_name,
                                               bool agent_authored) override {
    if (throw_instead) throw std::runtime_error("worker gone");
    if (fail_with) return Err(DataError::io(*fail_with));
    Written w{note, {}, agent_authored};
    // Links that are not tags are passed over, and so is a tag whose id has no name.
    for (const auto& link : note.links)
      if (auto t = link.as<core::NoteLink::Tag>())
        if (auto name = tag_name(t->id)) w.tag_names.push_back(*name);
    written.push_back(std::move(w));
    return vek::Unit{};
  }
  vek::Result<vek::Unit, DataError> trash_note(const core::UserEventId& id) override {
    if (throw_instead) throw std::runtime_error("worker gone");
    if (fail_with) return Err(DataError::io(*fail_with));
    trashed.push_back(id.str());
    return vek::Unit{};
  }
  // Clears the dirty mark and stamps the time in the base class's meta, so code that looks there
  // sees a finished save although nothing reaches the disk.
  void save_meta() override {
    ++meta_saves;
    meta().dirty = false;
    meta().last_save = std::chrono::steady_clock::now();
  }
  std::optional<std::vector<std::string>> note_file_tags(std::string_view text, std::string_view,
                                                         core::Date) const override {
    if (!text.starts_with("tags: ")) return std::nullopt;
    // For "tags: a,b\nbody" the newline is at 9, so three characters are taken after the prefix.
    // Without a newline the count is huge and substr stops at the end of the text.
    std::string line(text.substr(6, text.find('\n') - 6));
    std::vector<std::string> tags;
    size_t start = 0;
    // The last name has no comma after it, so the end of the line stands in for one, and the next
    // start then lies past the end and stops the loop. Empty names are skipped: "a,,b" gives a and
    // b, and an empty line gives an empty list, not nullopt.
    while (start <= line.size()) {
      size_t comma = line.find(',', start);
      if (comma == std::string::npos) comma = line.size();
      if (comma > start) tags.push_back(line.substr(start, comma - start));
      start = comma + 1;
    }
    return tags;
  }
  std::string with_note_file_tags(std::string_view text, std::string_view, core::Date,
                                  const std::vector<std::string>& tags) const override {
    std::string out = "tags: ";
    for (size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + tags[i];
    // Replaces the whole first line and keeps everything from the newline on, so "tags: a\nbody"
    // with x and y becomes "tags: x,y\nbody".
    const size_t nl = text.find('\n');
    return out + (nl == std::string_view::npos ? "" : std::string(text.substr(nl)));
  }
};

// Every upsert succeeds. Accounts and securities are appended, so repeated calls show up as
// repeats, while tags hold just the latest state for each id.
class FakeSearchIndex : public SearchIndex {
 public:
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> tags;  // id -> name, tickers
  std::vector<std::string> deleted;
  std::vector<std::string> accounts;    // ids, in upsert order
  std::vector<std::string> securities;  // ids, in upsert order

  vek::Result<vek::Unit, DataError> upsert_account(const core::Account& account) override {
    accounts.push_back(account.id.str());
    return vek::Unit{};
  }
  vek::Result<vek::Unit, DataError> upsert_security(std::string_view id, std::string_view, std::string_view,
                                                    std::string_view) override {
    securities.emplace_back(id);
    return vek::Unit{};
  }
  vek::Result<vek::Unit, DataError> upsert_tag(const core::TagId& id, std::string_view name,
                                               const std::vector<std::string>& tickers) override {
    tags[id.str()] = {std::string(name), tickers};
    return vek::Unit{};
  }
  void delete_tag(const core::TagId& id) override {
    tags.erase(id.str());
    // Recorded even if the id was not in the map, so a test sees the call itself.
    deleted.push_back(id.str());
  }
};

}  // namespace vek::data::store_testing
