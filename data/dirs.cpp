/*
 * Finds the data, configuration and state folders from environment variables and the user's home,
 * and redirects the data folder while a hold on it lasts. Each non-empty DataDirHold keeps its
 * folder in one list for the whole process, guarded by a mutex, and data_dir and config_dir look
 * their path up there on each call. Nothing is cached, so a changed environment or an ended hold
 * shows in the next call.
 */
#include "data/dirs.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vek::data::paths {

namespace {
namespace dirs_detail {

constexpr const char* kAppFolder = "vek";

// An XDG base variable counts only when it holds an absolute path; relative values are
// ignored as the base-directory convention asks.
std::optional<std::filesystem::path> xdg_base(const Env& env, const char* var, const char* fallback) {
  // The home is needed even when the variable would decide: without one the result is none, also
  // for an absolute XDG path.
  auto home = home_dir(env);
  if (!home) return std::nullopt;
  if (env.var) {
    if (auto v = env.var(var); v && !v->empty() && (*v)[0] == '/') return std::filesystem::path(*v);
  }
  return *home / fallback;
}

struct Holds {
  std::mutex mu;
  std::vector<std::shared_ptr<const held_folder::HeldFolder>> folders;
};

Holds& holds() {
  static Holds* h = new Holds;  // outlives every static that holds a folder
  return *h;
}

// Both sides are normalised before comparing, so two spellings of one path can match. The first
// matching hold wins, and a path no hold names comes back unchanged.
std::filesystem::path through_hold(std::filesystem::path path) {
  Holds& h = holds();
  std::lock_guard lock(h.mu);
  if (h.folders.empty()) return path;
  const auto key = held_folder::normal_path(path);
  for (const auto& folder : h.folders)
    if (held_folder::normal_path(folder->named()) == key) return folder->root();
  return path;
}

}  // namespace dirs_detail
}  // namespace

DataDirHold::DataDirHold(std::shared_ptr<const held_folder::HeldFolder> folder) : folder_(std::move(folder)) {
  if (!folder_) return;
  auto& h = dirs_detail::holds();
  std::lock_guard lock(h.mu);
  h.folders.push_back(folder_);
}

// The list entry stays as it is. The moved-from hold is left null, so its destructor removes
// nothing.
DataDirHold::DataDirHold(DataDirHold&& other) noexcept : folder_(std::move(other.folder_)) {}

DataDirHold& DataDirHold::operator=(DataDirHold&& other) noexcept {
  if (this != &other) {
    // Must come before the move, or the old folder's entry would stay in the list with no hold
    // left to remove it.
    release();
    folder_ = std::move(other.folder_);
  }
  return *this;
}

DataDirHold::~DataDirHold() { release(); }

void DataDirHold::release() {
  if (!folder_) return;
  auto& h = dirs_detail::holds();
  std::lock_guard lock(h.mu);
  // Removes one entry only: a folder held twice is listed twice, and stays redirected until the
  // second hold ends too.
  if (auto it = std::find(h.folders.begin(), h.folders.end(), folder_); it != h.folders.end())
    h.folders.erase(it);
  folder_.reset();
}

std::optional<std::filesystem::path> home_dir(const Env& env) {
  if (env.var) {
    if (auto h = env.var("HOME"); h && !h->empty()) return std::filesystem::path(*h);
  }
  if (env.user_db_home) {
    if (auto h = env.user_db_home(); h && !h->empty()) return std::filesystem::path(*h);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> platform_data_dir(const Env& env) {
  auto base = dirs_detail::xdg_base(env, "XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / dirs_detail::kAppFolder;
}

std::optional<std::filesystem::path> platform_config_dir(const Env& env) {
  auto base = dirs_detail::xdg_base(env, "XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / dirs_detail::kAppFolder;
}

std::optional<std::filesystem::path> platform_state_dir(const Env& env) {
  auto base = dirs_detail::xdg_base(env, "XDG_STATE_HOME", ".local/state");
  if (!base) return std::nullopt;
  return *base / dirs_detail::kAppFolder;
}

std::optional<std::filesystem::path> data_dir(const Env& env) {
  if (auto v = env.text("VEK_DATA_DIR")) return dirs_detail::through_hold(std::filesystem::path(*v));
  auto platform = platform_data_dir(env);
  if (!platform) return std::nullopt;
  return dirs_detail::through_hold(*platform);
}

std::optional<std::filesystem::path> config_dir(const Env& env) {
  if (auto v = env.text("VEK_CONFIG_DIR"); v && !v->empty()) return std::filesystem::path(*v);
  // The redirect is applied before "config" is appended, because holds are matched against the
  // data folder itself.
  if (auto v = env.text("VEK_DATA_DIR"); v && !v->empty())
    return dirs_detail::through_hold(std::filesystem::path(*v)) / "config";
  return platform_config_dir(env);
}

}  // namespace vek::data::paths
