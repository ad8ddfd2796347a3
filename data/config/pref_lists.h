#pragma once
// Page layouts kept as JSON lists in the settings table: the metric strips' per-metric
// preferences and the overview grid's widgets. Readers accept each element as an object
// (any field order, unknown fields skipped) or as an array of its fields in order; any
// fault rejects the whole list. Writers give compact JSON in field order.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "data/stored/error.h"

namespace vek::data::config {

// Settings keys of the lists.
inline constexpr std::string_view kOverviewMetricPrefsKey = "overview.metric_prefs";
inline constexpr std::string_view kPerformanceMetricPrefsKey = "performance.metric_prefs";
inline constexpr std::string_view kOverviewLayoutKey = "overview.layout";

struct MetricPref {
  std::string id;
  bool visible = true;
  bool collapsed = false;

  static Result<std::vector<MetricPref>, core::json::Error> parse_list(std::string_view text);
  static std::string write_list(const std::vector<MetricPref>& list);
  friend bool operator==(const MetricPref&, const MetricPref&) = default;
};

enum class WidgetSize : uint8_t { S, T, M, L, XL };

struct WidgetPref {
  std::string id;
  std::string kind;  // the card catalog's card id
  WidgetSize size = WidgetSize::M;
  bool visible = true;
  // Ordered by key; nested objects too, and a repeated key keeps its last value.
  std::map<std::string, core::json::Value> options;

  static Result<std::vector<WidgetPref>, core::json::Error> parse_list(std::string_view text);
  static std::string write_list(const std::vector<WidgetPref>& list);
};

// Reading and writing one settings key as text; the settings table in the application,
// a map in tests.
class SettingsText {
 public:
  virtual ~SettingsText() = default;
  // None when the key has no row.
  virtual stored::Result<std::optional<std::string>> get(std::string_view key) = 0;
  virtual stored::Result<Unit> set(std::string_view key, std::string_view value) = 0;
};

// The stored list, or none when the key is absent, unreadable or malformed (callers use
// their defaults then).
std::optional<std::vector<MetricPref>> load_metric_prefs(SettingsText& settings, std::string_view key);
std::optional<std::vector<WidgetPref>> load_widget_prefs(SettingsText& settings, std::string_view key);
stored::Result<Unit> save_metric_prefs(SettingsText& settings, std::string_view key,
                                       const std::vector<MetricPref>& list);
stored::Result<Unit> save_widget_prefs(SettingsText& settings, std::string_view key,
                                       const std::vector<WidgetPref>& list);

}  // namespace vek::data::config

namespace vek::data {
class SqliteRepository;
}  // namespace vek::data

namespace vek::data::config {

// The settings table of the database as settings text.
class RepoSettingsText final : public SettingsText {
 public:
  explicit RepoSettingsText(const SqliteRepository& repo) : repo_(repo) {}
  stored::Result<std::optional<std::string>> get(std::string_view key) override;
  stored::Result<Unit> set(std::string_view key, std::string_view value) override;

 private:
  const SqliteRepository& repo_;
};

}  // namespace vek::data::config
