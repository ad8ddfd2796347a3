/*
 * Finds a free file name for a note and answers small lookups by tag and id. unique_note_path vets
 * the folder, cleans the stem, gathers the names already in that folder and then tries numbered
 * candidates until one is free. tag_map and tag_id_by_name must build their keys the same way,
 * through core::name_rule::key, or lookups would miss. Nothing is created or reserved here, so a
 * free name can be taken before the caller uses it.
 */
#include "data/notes_vault/vault.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::data::notes_vault {

namespace {

// Dots are compared with what was kept, not with the input, so dots parted only by a dropped
// separator collapse too. "../a..b" is first cut to ".a.b" and then to "a.b".
std::string safe_stem(std::string_view stem) {
  std::string out;
  for (char c : stem) {
    if (c == '/' || c == '\\' || c == '\0') continue;
    if (c == '.' && !out.empty() && out.back() == '.') continue;
    out.push_back(c);
  }
  // No leading or trailing dots: no hidden file the vault walk would pass over, and no
  // ".." with the extension.
  const size_t first = out.find_first_not_of('.');
  if (first == std::string::npos) return "Untitled";
  out = out.substr(first, out.find_last_not_of('.') - first + 1);
  return out;
}

bool safe_folder(std::string_view folder) {
  if (folder.empty()) return true;
  if (folder.front() == '/' || folder.find('\0') != std::string_view::npos ||
      folder.find('\\') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (true) {
    const size_t slash = folder.find('/', start);
    const std::string_view part =
        folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // A doubled or trailing slash leaves an empty part, so "a//b" and "a/" are refused here.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// True when `path`, with symbolic links of its existing part resolved, lies below `root`.
bool stays_under(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  const auto real_root = std::filesystem::weakly_canonical(root, ec);
  if (ec) return false;
  // The weak form also resolves a path whose last parts do not exist yet, as with a new note's
  // name.
  const auto real_path = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto rel = real_path.lexically_relative(real_root);
  // With the root at /v, a path that resolves to /w/a.md gives "../w/a.md" and is refused; the
  // root itself gives "." and is refused as well.
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// The last part of a vault-relative path.
std::string file_name_of(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
}

}  // namespace

std::optional<std::string> unique_note_path(const std::filesystem::path& vault_root, std::string_view folder,
                                            std::string_view stem,
                                            const std::optional<std::string>& current_path,
                                            std::span<const std::string> also_taken) {
  if (!safe_folder(folder)) return std::nullopt;
  const std::string safe = safe_stem(stem);
  auto candidate_for = [&](const std::string& file_name) {
    return folder.empty() ? file_name : std::string(folder) + "/" + file_name;
  };
  // The names in the folder as the name rule compares them: on a file system that folds
  // letter case or normalises, a name that reads like another is that other file.
  std::set<std::string> keys_taken;
  {
    std::error_code ec;
    // A folder that cannot be opened, such as one not made yet, sets ec and adds no names.
    for (std::filesystem::directory_iterator it(vault_root / std::string(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // The note's own file must not count against it, or a change of letter case alone would be
      // refused even where the file system keeps both names apart.
      if (current_path && candidate_for(name) == *current_path) continue;
      keys_taken.insert(core::name_rule::key(name));
    }
  }
  for (const std::string& refused : also_taken)
    keys_taken.insert(core::name_rule::key(file_name_of(refused)));
  std::string candidate = candidate_for(safe + ".md");
  for (uint64_t n = 2;; ++n) {
    const std::filesystem::path full = vault_root / candidate;
    if (!stays_under(vault_root, full)) return std::nullopt;
    // Any failure to read the entry's status, above all a missing file, means free.
    std::error_code ec;
    const auto st = std::filesystem::status(full, ec);
    const bool refused = std::find(also_taken.begin(), also_taken.end(), candidate) != also_taken.end();
    // Tested before the check for taken names, because the note's own file exists and would look
    // occupied. A refused name is passed over even when it is the current one.
    if (current_path && *current_path == candidate && !refused) return candidate;
    const bool taken = (!ec && std::filesystem::exists(st)) || refused ||
                       keys_taken.contains(core::name_rule::key(file_name_of(candidate)));
    if (!taken) return candidate;
    // With "Plan.md" and "plan (2).md" present, the stem "Plan" fails twice and ends at "Plan
    // (3).md".
    candidate = candidate_for(safe + " (" + std::to_string(n) + ").md");
  }
}

std::optional<std::string> name_by_id(const std::map<std::string, std::string>& names, std::string_view id) {
  auto it = names.find(std::string(id));
  if (it == names.end()) return std::nullopt;
  return it->second;
}

TagMap tag_map(std::span<const core::Tag> tags) {
  TagMap map;
  for (const core::Tag& tag : tags) map[core::name_rule::key(tag.name)] = tag.id.str();
  return map;
}

std::optional<std::string> tag_id_by_name(const TagMap& map, std::string_view name) {
  if (map.empty()) return std::nullopt;
  auto it = map.find(core::name_rule::key(name));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::optional<core::NoteAttachment> next_attachment_with_target(
    std::span<const core::NoteAttachment> attachments, size_t& position) {
  while (position < attachments.size()) {
    // Blank entries and the returned one are both stepped over: targets " " and "x" from position
    // 0 give "x" and leave 2, so the next call gives none.
    const core::NoteAttachment& a = attachments[position++];
    if (!core::unicode::trim(a.target).empty()) return a;
  }
  return std::nullopt;
}

}  // namespace vek::data::notes_vault
