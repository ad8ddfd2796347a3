/*
 * Describes the window to an agent in records nested by value: items sit in a surface, and a
 * surface sits either in an envelope of its own or in the list of the application state. Each
 * record hands its members to a visitor under their wire names. The order of the items carries
 * meaning, so it has to survive whatever fills or copies these records.
 */
#pragma once
// The records of one customizable surface of the window as agents see it: its items in
// display order with their visibility, the answer of a surface change, and where the user
// is in the window.

#include <optional>
#include <string>
#include <vector>

#include "agent/tools/record.h"

namespace vek::agent::dto {

struct UiItemDto {
  std::string id;
  std::string label;
  bool visible = false;

  static constexpr record::RecordInfo kRecord{"UiItemDto", "vek_agent::dto::UiItemDto",
                                              "One item within a customizable UI surface's catalog."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("label", s.label);
    v.field("visible", s.visible);
  }
};

// The bare surface, shared by both outputs: the envelope holds one and the application state a
// list of them, so a field added here shows up in both.
struct UiSurfaceDtoInner {
  std::string id;
  std::string label;
  std::vector<UiItemDto> items;  // display order, hidden items included

  static constexpr record::RecordInfo kRecord{
      "UiSurfaceDtoInner", "vek_agent::dto::UiSurfaceDtoInner",
      "One customizable surface with its full item catalog in display order."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("label", s.label);
    v.field("items", s.items);
  }
};

// Adds one level around the surface, giving {"surface":{"id":…,"label":…,"items":[…]}}. The
// entries of surfaces in AppStateDto have no such wrapper.
struct UiSurfaceDto {
  UiSurfaceDtoInner surface;

  static constexpr record::RecordInfo kRecord{"UiSurfaceDto", "vek_agent::dto::UiSurfaceDto",
                                              "`get_ui_preferences` / `set_ui_preferences` output envelope."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("surface", s.surface);
  }
};

struct AppStateDto {
  std::string view;
  std::optional<std::string> selected_security;
  std::optional<std::string> selected_tag;
  std::vector<std::string> available_views;
  // An empty list can mean that the caller skipped the surfaces, so it does not prove that the
  // window has none.
  std::vector<UiSurfaceDtoInner> surfaces;

  static constexpr record::RecordInfo kRecord{
      "AppStateDto", "vek_agent::dto::AppStateDto",
      "`get_app_state` / `show_in_app` output: where the user is, and what\nexists to point at."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("view", s.view, "Stable id of the visible primary view, e.g. `holdings`.");
    v.field("selected_security", s.selected_security,
            "Ticker of the security detail view's subject, when that view is open.");
    v.field("selected_tag", s.selected_tag, "Name of the tag detail view's subject, when that view is open.");
    v.field("available_views", s.available_views,
            "Every primary view `show_in_app` accepts as a `view` target.");
    v.field("surfaces", s.surfaces,
            "Every customizable surface with its item catalog in display order.\nEmpty when the caller asked "
            "to skip it.");
  }
};

}  // namespace vek::agent::dto
