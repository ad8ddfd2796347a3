/*
 * Resolves the folder that holds the notes and flushes vault records; the setting is read afresh
 * on each call, and nothing is cached here.
 */
#include "app/logic/services/vault/notes_vault.h"

#include "app/logic/support/config/preferences.h"
#include "core/unicode.h"
#include "data/dirs.h"

namespace vek::app::services {

std::optional<std::filesystem::path> notes_vault_dir(const data::Env& env) {
  auto data_dir = data::paths::data_dir(env);
  if (!data_dir) return std::nullopt;
  return notes_vault_dir_in(*data_dir);
}

std::filesystem::path notes_vault_dir_in(const std::filesystem::path& data_dir) {
  auto notes = config::load_notes_config();
  if (notes.vault_dir) {
    std::string_view trimmed = core::unicode::trim(*notes.vault_dir);
    // A setting of blanks trims to nothing and counts as unset, so "  " gives the default folder
    // below.
    if (!trimmed.empty()) return std::filesystem::path(std::string(trimmed));
  }
  return data_dir / "notes";
}

void write_vault_records(const data::RuntimeHandle& runtime,
                         std::vector<std::shared_ptr<data::notes_vault::DiskVault>> vaults) {
  // The closure owns the vault pointers, so the vaults outlive the caller until the job has run.
  const auto write = [vaults = std::move(vaults)] {
    for (const auto& v : vaults)
      if (v) v->flush();
  };
  if (runtime.valid())
    runtime.spawn(write);
  else
    write();
}

}  // namespace vek::app::services
