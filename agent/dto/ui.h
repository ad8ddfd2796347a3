#pragma once
// The records of one customizable surface of the window as agents see it: its items in
// display order with their visibility, and the answer of a surface change.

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

struct UiSurfaceDto {
  UiSurfaceDtoInner surface;

  static constexpr record::RecordInfo kRecord{"UiSurfaceDto", "vek_agent::dto::UiSurfaceDto",
                                              "`get_ui_preferences` / `set_ui_preferences` output envelope."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("surface", s.surface);
  }
};

}  // namespace vek::agent::dto
