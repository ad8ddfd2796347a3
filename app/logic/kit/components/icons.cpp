/*
 * Keeps the built-in pictures as SVG text compiled into the program and picks one by a flag or a
 * variant. The functions return views of string literals, which stay valid for the whole run and
 * need no freeing. For the mark, a caller goes from the theme kind through mark_variant to
 * brand_mark_svg; the other pictures take the surrounding text colour and need no variant.
 */
#include "app/logic/kit/components/icons.h"

namespace vek::app::components {

namespace {

// Drawn from the tip at (12, 4) to the head's corner at (5, 12) and round the shaft, which ends at
// y 20. kArrowDown is its mirror image about y 12.
constexpr std::string_view kArrowUp =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="currentColor" d="M12 4l-7 8h4v8h6v-8h4z"/></svg>)";
constexpr std::string_view kArrowDown =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="currentColor" d="M12 20l7-8h-4V4H9v8H5z"/></svg>)";
// The points are (6, 9), (12, 15) and (18, 9); kChevronRight has the same ones with x and y
// exchanged.
constexpr std::string_view kChevronDown =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round" d="M6 9l6 6 6-6"/></svg>)";
constexpr std::string_view kChevronRight =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round" d="M9 6l6 6-6 6"/></svg>)";

// Both paths inherit fill and stroke from the svg element. The literals are joined as they stand,
// so the blank that ends the first one is needed between two attributes.
constexpr std::string_view kSwap =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M4 8h15M15 4l4 4-4 4"/><path d="M20 16H5M9 12l-4 4 4 4"/></svg>)";

// Our mark: a rounded tile holding three rising bars and a check-like stroke over them
// (a ledger that balances). The two variants differ only in their colours.
constexpr std::string_view kMarkForLight =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
    R"(<rect x="1.5" y="1.5" width="21" height="21" rx="5" fill="#1f2430"/>)"
    R"(<rect x="5.5" y="13" width="3" height="5.5" rx="1" fill="#5fb3ff"/>)"
    R"(<rect x="10.5" y="10" width="3" height="8.5" rx="1" fill="#7fd1a8"/>)"
    R"(<rect x="15.5" y="7" width="3" height="11.5" rx="1" fill="#f2c86b"/>)"
    R"(<path d="M5 10.5l4-3.5 3.5 2.5L19 4.5" fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(</svg>)";
// The same shapes as kMarkForLight, so change a shape in both. The bars share a foot at y 18.5: 13
// + 5.5, 10 + 8.5 and 7 + 11.5.
constexpr std::string_view kMarkForDark =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
    R"(<rect x="1.5" y="1.5" width="21" height="21" rx="5" fill="#eef1f6"/>)"
    R"(<rect x="5.5" y="13" width="3" height="5.5" rx="1" fill="#1f6fd1"/>)"
    R"(<rect x="10.5" y="10" width="3" height="8.5" rx="1" fill="#1e9a63"/>)"
    R"(<rect x="15.5" y="7" width="3" height="11.5" rx="1" fill="#c58a12"/>)"
    R"(<path d="M5 10.5l4-3.5 3.5 2.5L19 4.5" fill="none" stroke="#1f2430" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>)"
    R"(</svg>)";

}  // namespace

std::string_view trend_arrow_svg(bool up) { return up ? kArrowUp : kArrowDown; }
std::string_view chevron_svg(bool expanded) { return expanded ? kChevronDown : kChevronRight; }

std::string_view swap_icon_svg() { return kSwap; }

MarkVariant mark_variant(core::theme::ThemeKind kind) {
  return kind == core::theme::ThemeKind::Light ? MarkVariant::ForLight : MarkVariant::ForDark;
}

std::string_view brand_mark_svg(MarkVariant variant) {
  return variant == MarkVariant::ForLight ? kMarkForLight : kMarkForDark;
}

}  // namespace vek::app::components
