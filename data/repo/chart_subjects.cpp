#include "data/repo/chart_subjects.h"

#include <toml++/toml.h>

namespace vek::data::repo {

namespace chart_subjects_detail {

// One subject: the string "Portfolio", or a table whose one key names the variant.
vek::Result<std::optional<std::string>, std::string> read_subject(const toml::node& node) {
  if (const auto* s = node.as_string()) {
    if (s->get() == "Portfolio") return std::optional<std::string>();
    return Err("unknown pane subject " + s->get());
  }
  const auto* t = node.as_table();
  if (!t || t->size() != 1) return Err(std::string("a pane subject must be \"Portfolio\" or a one-key table"));
  const auto first = t->begin();  // its entry lives in the iterator
  const auto& [key, value] = *first;
  const auto* text = value.as_string();
  const std::string_view variant = key.str();
  if (variant != "Ticker" && variant != "Account" && variant != "Tag" && variant != "Watchlist")
    return Err("unknown pane subject " + std::string(variant));
  if (!text) return Err("pane subject " + std::string(variant) + " must hold a string");
  if (variant == "Ticker") return std::optional<std::string>(text->get());
  return std::optional<std::string>();
}

}  // namespace chart_subjects_detail

vek::Result<std::vector<std::string>, std::string> chart_ticker_subjects(std::string_view spec) {
  toml::table root;
  try {
    root = toml::parse(spec);
  } catch (const toml::parse_error& e) {
    return Err(std::string(e.description()) + " at line " + std::to_string(e.source().begin.line));
  } catch (const std::exception& e) {
    return Err(std::string(e.what()));
  }
  const auto* panes = root["panes"].as_array();
  if (!panes) return Err(std::string("missing field `panes`"));
  std::vector<std::string> out;
  for (const auto& pane_node : *panes) {
    const auto* pane = pane_node.as_table();
    if (!pane) return Err(std::string("a pane must be a table"));
    const auto* symbols = (*pane)["symbols"].as_array();
    if (!symbols) return Err(std::string("missing field `symbols`"));
    for (const auto& subject : *symbols) {
      auto s = chart_subjects_detail::read_subject(subject);
      if (!s) return Err(std::move(s).error());
      if (*s) out.push_back(std::move(**s));
    }
  }
  return out;
}

}  // namespace vek::data::repo
