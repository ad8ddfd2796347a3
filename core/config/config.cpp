#include "core/config/config.h"

#include <cstdio>

namespace vek::core::config {

std::string TomlDateTime::to_text() const {
  std::string out;
  char buf[48];
  if (date) {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", date->year, date->month, date->day);
    out += buf;
  }
  if (time) {
    if (date) out += 'T';
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", time->hour, time->minute, time->second);
    out += buf;
    if (time->nanosecond != 0) {
      std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(time->nanosecond));
      std::string frac(buf);
      while (!frac.empty() && frac.back() == '0') frac.pop_back();
      out += '.';
      out += frac;
    }
  }
  if (offset_minutes) {
    int m = *offset_minutes;
    if (m == 0) {
      out += 'Z';
    } else {
      char sign = m < 0 ? '-' : '+';
      if (m < 0) m = -m;
      std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, m / 60, m % 60);
      out += buf;
    }
  }
  return out;
}

void merge_into(ConfigTable& lower, const ConfigTable& upper) {
  for (const auto& [key, value] : upper) {
    auto it = lower.find(key);
    if (it != lower.end()) {
      ConfigTable* low = it->second.as_table();
      const ConfigTable* up = value.as_table();
      if (low && up) {
        merge_into(*low, *up);
        continue;
      }
      it->second = value;
    } else {
      lower.emplace(key, value);
    }
  }
}

ConfigTable LayeredConfig::merged() const {
  ConfigTable out = defaults;
  merge_into(out, user);
  merge_into(out, local);
  return out;
}

std::vector<std::string_view> split_dotted(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(key.substr(start));
      return parts;
    }
    parts.push_back(key.substr(start, dot - start));
    start = dot + 1;
  }
}

const ConfigValue* get_dotted(const ConfigTable& table, std::string_view key) {
  const ConfigTable* current = &table;
  const ConfigValue* found = nullptr;
  for (std::string_view segment : split_dotted(key)) {
    if (!current) return nullptr;
    auto it = current->find(segment);
    if (it == current->end()) return nullptr;
    found = &it->second;
    current = found->as_table();
  }
  return found;
}

void set_dotted(ConfigTable& table, std::string_view key, ConfigValue value) {
  std::vector<std::string_view> parts = split_dotted(key);
  ConfigTable* current = &table;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    ConfigValue& slot = (*current)[std::string(parts[i])];
    if (!slot.is_table()) slot = ConfigValue(ConfigTable{});
    current = slot.as_table();
  }
  (*current)[std::string(parts.back())] = std::move(value);
}

bool remove_dotted(ConfigTable& table, std::string_view key) {
  const std::vector<std::string_view> parts = split_dotted(key);
  ConfigTable* current = &table;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto step = current->find(parts[i]);
    if (step == current->end() || !step->second.as_table()) return false;
    current = step->second.as_table();
  }
  const auto last = current->find(parts.back());
  if (last == current->end()) return false;
  current->erase(last);
  return true;
}

}  // namespace vek::core::config
