#include "data/dirs.h"

namespace vek::data::paths {

namespace {
namespace dirs_detail {

constexpr const char* kAppFolder = "vek";

// An XDG base variable counts only when it holds an absolute path; relative values are
// ignored as the base-directory convention asks.
std::optional<std::filesystem::path> xdg_base(const Env& env, const char* var, const char* fallback) {
  auto home = home_dir(env);
  if (!home) return std::nullopt;
  if (env.var) {
    if (auto v = env.var(var); v && !v->empty() && (*v)[0] == '/') return std::filesystem::path(*v);
  }
  return *home / fallback;
}

}  // namespace dirs_detail
}  // namespace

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

std::optional<std::filesystem::path> data_dir(const Env& env) {
  if (auto v = env.text("VEK_DATA_DIR")) return std::filesystem::path(*v);
  return platform_data_dir(env);
}

std::optional<std::filesystem::path> config_dir(const Env& env) {
  if (auto v = env.text("VEK_CONFIG_DIR"); v && !v->empty()) return std::filesystem::path(*v);
  if (auto v = env.text("VEK_DATA_DIR"); v && !v->empty()) return std::filesystem::path(*v) / "config";
  return platform_config_dir(env);
}

}  // namespace vek::data::paths
