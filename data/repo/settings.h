#pragma once
// The settings table: one text value per text key, compared exactly. The store gives
// values no meaning: each owner writes and parses its own ("true"/"false", RFC 3339
// instants, JSON documents). A missing key reads as absent; an empty value as "".

#include <optional>
#include <string>
#include <string_view>

#include "data/repo/repository.h"

namespace vek::data::repo {

RepoResult<std::optional<std::string>> get_setting_on(sql::Connection& conn, std::string_view key);
// Inserts or replaces the value.
RepoResult<vek::Unit> set_setting_on(sql::Connection& conn, std::string_view key, std::string_view value);
// Deleting an absent key succeeds.
RepoResult<vek::Unit> delete_setting_on(sql::Connection& conn, std::string_view key);

RepoResult<std::optional<std::string>> get_setting(const SqliteRepository& repo, std::string_view key);
RepoResult<vek::Unit> set_setting(const SqliteRepository& repo, std::string_view key, std::string_view value);
RepoResult<vek::Unit> delete_setting(const SqliteRepository& repo, std::string_view key);

}  // namespace vek::data::repo
