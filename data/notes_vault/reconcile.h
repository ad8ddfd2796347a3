#pragma once
// Bringing the vault and the database back into step: the full pass (every note file,
// then a file for every note without one) and the watcher batch (the files among the
// changed paths, then the notes whose files disappeared). A file wins unless its row is
// strictly newer; a file that still matches its recorded digest is left alone. A file edited
// outside while its row moved on too is taken in, the row's text kept beside it.
//
// Passes and batches of one vault run one at a time on one strand: a new file seen by a
// pass and a batch at once would otherwise get two ids and two rows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "data/error.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/repository.h"
#include "data/runtime.h"

namespace vek::data::notes_vault {

struct ReconcileReport {
  uint64_t imported = 0;   // files taken into the database
  uint64_t exported = 0;   // notes written to a new file
  uint64_t rewritten = 0;  // files overwritten from a newer row
  uint64_t skipped = 0;    // files left as they are
  uint64_t failed = 0;
  uint64_t deleted = 0;  // batches only: notes whose file disappeared
  // Files another program wrote from an older copy while the row moved on: theirs was taken
  // in, and the row's text kept in these copies beside them (vault-relative).
  std::vector<std::string> kept_aside = {};
  friend bool operator==(const ReconcileReport&, const ReconcileReport&) = default;
};

// The path below the root, "/" between components, its bytes as they are (a name that is
// not valid UTF-8 must still lead back to its file); none outside the root or for a
// component that is not a plain name.
std::optional<std::string> vault_key(const std::filesystem::path& root, const std::filesystem::path& path);

// Called with a file's path after its text was read and before the pass writes over it;
// tests change the file there, as an editor saving at that moment would.
using BeforeOverwrite = std::function<void(const std::filesystem::path&)>;

// The full pass, after what stopped writes left is settled (settle_write_leftovers). Fails
// only when the database cannot be read.
vek::Result<ReconcileReport, DataError> reconcile(DiskVault& vault, const SqliteRepository& repo,
                                                  const BeforeOverwrite& before_overwrite = {});
// The vault's .md entries no pass takes in for not being regular files (symbolic links,
// FIFOs, sockets, devices), as vault-relative keys in walk order.
std::vector<std::string> entries_passed_over(const DiskVault& vault);

// The title a file without one is given from its name: valid UTF-8, control characters
// (a newline in the name) as spaces.
std::string title_from_file_name(std::string_view stem);

// One batch of changed absolute paths. Fails only when the snapshot cannot be loaded.
vek::Result<ReconcileReport, DataError> reconcile_paths(const std::vector<std::filesystem::path>& paths,
                                                        DiskVault& vault, const SqliteRepository& repo,
                                                        const BeforeOverwrite& before_overwrite = {});

enum class VaultEventKind : uint8_t { Plain, Ongoing };
struct VaultEvent {
  std::filesystem::path path;
  VaultEventKind kind = VaultEventKind::Plain;
};

// Runs passes and batches of one vault on its strand.
class VaultReconciler : public std::enable_shared_from_this<VaultReconciler> {
 public:
  // The copies a batch kept of rows' texts (ReconcileReport::kept_aside), for the person to hear of.
  using KeptAside = std::function<void(const std::vector<std::string>&)>;
  VaultReconciler(RuntimeHandle runtime, std::shared_ptr<DiskVault> vault,
                  std::weak_ptr<const SqliteRepository> repo, std::function<void()> on_change,
                  KeptAside on_kept_aside = {});

  std::future<vek::Result<ReconcileReport, DataError>> reconcile();
  // The full pass on the strand, its outcome handed to `done` there; for callers that must
  // not block a worker while they wait.
  void reconcile_then(std::function<void(vek::Result<ReconcileReport, DataError>)> done);
  // One delivery of the debounced watcher; starts at most one batch.
  void on_vault_events(const std::vector<VaultEvent>& events, bool watcher_error);
  // The batch task: reconciles the paths and calls the change callback when anything changed.
  void watch_batch(std::vector<std::filesystem::path> paths);

 private:
  // The runtime's strand, defined with the runtime's I/O headers in the source file only:
  // every file that names the reconciler parsed them.
  struct Strand;
  RuntimeHandle runtime_;
  std::shared_ptr<Strand> strand_;
  std::shared_ptr<DiskVault> vault_;
  std::weak_ptr<const SqliteRepository> repo_;
  std::function<void()> on_change_;
  KeptAside on_kept_aside_;
};

// The markdown paths of a delivery worth a batch, first occurrences in order.
std::vector<std::filesystem::path> batch_paths(const std::filesystem::path& root,
                                               const std::vector<VaultEvent>& events);

}  // namespace vek::data::notes_vault
