#include "app/ui/kit/components/table/column_strip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/text_advances.h"
#include "core/unicode.h"

namespace vek::app::ui::components::table {

ColumnStrip::ColumnStrip(std::vector<app::components::table::ColumnSize> columns, QWidget* parent)
    : toolkit::View(toolkit::Axis::Row, parent), columns_(std::move(columns)) {}

void ColumnStrip::add_cell(QWidget* cell) {
  cells_.push_back(cell);
  if (!cell) return;
  cell->setParent(this);
  cell->show();
  place();
}

void ColumnStrip::set_columns(std::vector<app::components::table::ColumnSize> columns) {
  if (columns == columns_) return;
  columns_ = std::move(columns);
  updateGeometry();
  place();
}

namespace {
// Enough for the distinct texts of a table's measured columns; past it the cache starts over.
constexpr size_t kKeptWidths = 8192;

constexpr size_t kAscii = 128;

struct MeasuredFont {
  explicit MeasuredFont(QFontMetricsF m) : metrics(std::move(m)) { ascii_singles.fill(kUnknown); }

  static constexpr double kUnknown = -1;
  QFontMetricsF metrics;
  // A long list repeats its accounts and symbols: each text is shaped once.
  std::unordered_map<std::string, double> widths;
  // The advances of single characters and of pairs side by side, for the guess; ASCII's in
  // flat tables, as a long list's figures are mostly ASCII and asked for row after row.
  std::unordered_map<char16_t, double> singles;
  std::unordered_map<uint32_t, double> pairs;
  std::array<double, kAscii> ascii_singles{};
  std::vector<double> ascii_pairs;  // kAscii * kAscii once a pair is asked for
  std::u16string units;             // the text being guessed, kept for its room
};

// The fonts by what a record says of its font; a long list asks with the same few records
// row after row, so the font a record names is found without making a QFont each time.
using app::components::table::FontAsked;
struct MeasuredFonts {
  std::map<std::tuple<int, int, std::string, bool>, MeasuredFont> fonts;
  std::vector<std::pair<FontAsked, MeasuredFont*>> asked;
  size_t handed_out = 0;  // the advances known when they were last handed out
};

// The font as a view sets it from its record.
MeasuredFont& measured_font(MeasuredFonts& fonts, const app::theme::StyleRecord& s) {
  for (const auto& [asked, font] : fonts.asked)
    if (asked.same_as(s)) return *font;
  QFont f = QApplication::font();
  if (s.font_size && std::isfinite(*s.font_size) && *s.font_size > 0)
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(*s.font_size))));
  if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
  if (s.font_family) f.setFamilies({QString::fromStdString(*s.font_family)});
  if (s.italic) f.setItalic(*s.italic);
  const auto key = std::tuple(f.pixelSize(), f.weight(), s.font_family.value_or(""), f.italic());
  auto it = fonts.fonts.find(key);
  if (it == fonts.fonts.end()) it = fonts.fonts.emplace(key, MeasuredFont(QFontMetricsF(f))).first;
  fonts.asked.emplace_back(FontAsked::of(s), &it->second);
  return it->second;
}

double shaped_width(MeasuredFont& font, std::string_view text) {
  if (auto known = font.widths.find(std::string(text)); known != font.widths.end()) return known->second;
  if (font.widths.size() >= kKeptWidths) font.widths.clear();
  const double width = std::ceil(
      font.metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  font.widths.emplace(text, width);
  return width;
}

// Characters whose shaping is their advance and their neighbours' kerning: Latin and the
// common signs, no marks, no joiners, nothing drawn from several code units.
bool guessable_character(QChar c) {
  if (c.isSurrogate()) return false;
  const QChar::Category category = c.category();
  if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
      category == QChar::Mark_Enclosing || category == QChar::Other_Format)
    return false;
  const QChar::Script script = c.script();
  return script == QChar::Script_Latin || script == QChar::Script_Common;
}

// Whether each ASCII character is guessable, found once.
const std::array<bool, kAscii>& ascii_guessable() {
  static const std::array<bool, kAscii> table = [] {
    std::array<bool, kAscii> out{};
    for (size_t c = 0; c < kAscii; ++c) out[c] = guessable_character(QChar(static_cast<char16_t>(c)));
    return out;
  }();
  return table;
}

// The guessable UTF-16 units of valid UTF-8 text into `out`; false when the text is not
// valid UTF-8 or holds a character the guess cannot follow (the caller shapes it).
bool guessable_units(std::string_view text, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (!ascii_guessable()[b]) return false;
      out.push_back(b);
      ++i;
      continue;
    }
    // Beyond the first plane, or not UTF-8: shaped.
    const int32_t c = core::unicode::next_scalar(text, i);
    if (c < 0 || c > 0xFFFF || !guessable_character(QChar(static_cast<char16_t>(c)))) return false;
    out.push_back(static_cast<char16_t>(c));
  }
  return true;
}

double single_advance(MeasuredFont& font, char16_t c) {
  if (c < kAscii) {
    double& known = font.ascii_singles[c];
    if (known == MeasuredFont::kUnknown) known = font.metrics.horizontalAdvance(QString(QChar(c)));
    return known;
  }
  auto [it, fresh] = font.singles.try_emplace(c, 0);
  if (fresh) it->second = font.metrics.horizontalAdvance(QString(QChar(c)));
  return it->second;
}

double pair_advance(MeasuredFont& font, char16_t a, char16_t b) {
  const auto measure = [&] {
    const std::array<QChar, 2> both{QChar(a), QChar(b)};
    return font.metrics.horizontalAdvance(QString(both.data(), 2));
  };
  if (a < kAscii && b < kAscii) {
    if (font.ascii_pairs.empty()) font.ascii_pairs.assign(kAscii * kAscii, MeasuredFont::kUnknown);
    double& known = font.ascii_pairs[a * kAscii + b];
    if (known == MeasuredFont::kUnknown) known = measure();
    return known;
  }
  auto [it, fresh] = font.pairs.try_emplace((uint32_t(a) << 16) | b, 0);
  if (fresh) it->second = measure();
  return it->second;
}

// The guess the advances handed to other threads give as well (guess_from_advances).
app::components::table::WidthGuess guessed_width(MeasuredFont& font, std::string_view text) {
  std::u16string& chars = font.units;
  if (!guessable_units(text, chars)) return {shaped_width(font, text), 0};
  return app::components::table::guess_of_units(
      chars, [&](char16_t c) { return single_advance(font, c); },
      [&](char16_t a, char16_t b) { return pair_advance(font, a, b); });
}

size_t known_advances(const MeasuredFont& font) {
  size_t n = font.singles.size() + font.pairs.size();
  for (const double a : font.ascii_singles) n += a == MeasuredFont::kUnknown ? 0 : 1;
  for (const double a : font.ascii_pairs) n += a == MeasuredFont::kUnknown ? 0 : 1;
  return n;
}

// The characters a font's advances know, alone or in a pair (a text's first character is
// only ever measured beside the next), ASCII first.
std::u16string known_characters(const MeasuredFont& font) {
  std::array<bool, kAscii> ascii{};
  for (size_t c = 0; c < kAscii; ++c) ascii[c] = font.ascii_singles[c] != MeasuredFont::kUnknown;
  for (size_t at = 0; at < font.ascii_pairs.size(); ++at)
    if (font.ascii_pairs[at] != MeasuredFont::kUnknown) ascii[at / kAscii] = ascii[at % kAscii] = true;
  std::u16string out;
  for (size_t c = 0; c < kAscii; ++c)
    if (ascii[c]) out.push_back(static_cast<char16_t>(c));
  for (const auto& [c, advance] : font.singles) out.push_back(c);
  for (const auto& [both, advance] : font.pairs)
    for (const char16_t c : {static_cast<char16_t>(both >> 16), static_cast<char16_t>(both & 0xFFFF)})
      if (c >= kAscii && !font.singles.count(c) && out.find(c) == std::u16string::npos) out.push_back(c);
  return out;
}

// The advances known of every font met, after learning those of `more` characters: each
// alone and beside each character known. Null when nothing was learnt since the last call.
std::shared_ptr<const app::components::table::AdvanceTables> handed_advances(MeasuredFonts& fonts,
                                                                             uint64_t source,
                                                                             std::u16string_view more) {
  namespace t = app::components::table;
  std::u16string learnable;
  for (const char16_t c : more)
    if (guessable_character(QChar(c))) learnable.push_back(c);
  size_t known = 0;
  for (auto& [key, font] : fonts.fonts) {
    if (!learnable.empty()) {
      const std::u16string chars = known_characters(font);
      for (const char16_t c : learnable) {
        single_advance(font, c);
        for (const char16_t k : chars) {
          pair_advance(font, c, k);
          pair_advance(font, k, c);
        }
        for (const char16_t d : learnable) pair_advance(font, c, d);
      }
    }
    known += known_advances(font);
  }
  if (known == fonts.handed_out) return nullptr;
  fonts.handed_out = known;
  auto out = std::make_shared<t::AdvanceTables>();
  out->source = source;
  std::map<const MeasuredFont*, std::shared_ptr<const t::FontAdvances>> copied;
  for (const auto& [asked, font] : fonts.asked) {
    auto& table = copied[font];
    if (!table) {
      auto advances = std::make_shared<t::FontAdvances>();
      advances->ascii_singles = font->ascii_singles;
      advances->ascii_pairs = font->ascii_pairs;
      advances->singles = font->singles;
      advances->pairs = font->pairs;
      table = std::move(advances);
    }
    out->fonts.emplace_back(asked, table);
  }
  return out;
}

uint64_t next_measure_source() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}
}  // namespace

app::components::table::MeasureWidth text_measure() {
  auto fonts = std::make_shared<MeasuredFonts>();
  return [fonts](std::string_view text, const app::theme::StyleRecord& s) {
    return shaped_width(measured_font(*fonts, s), text);
  };
}

app::components::table::TextMeasure guessing_text_measure() {
  auto fonts = std::make_shared<MeasuredFonts>();
  const uint64_t source = next_measure_source();
  return {[fonts](std::string_view text, const app::theme::StyleRecord& s) {
            return shaped_width(measured_font(*fonts, s), text);
          },
          [fonts](std::string_view text, const app::theme::StyleRecord& s) {
            return guessed_width(measured_font(*fonts, s), text);
          },
          source,
          [fonts, source](std::u16string_view more) { return handed_advances(*fonts, source, more); }};
}

void ColumnStrip::resizeEvent(QResizeEvent* event) {
  toolkit::View::resizeEvent(event);
  place();
}

QSize ColumnStrip::content_size_hint() const {
  double width = 0;
  for (const auto& c : columns_) width += c.width;
  int height = 0;
  for (const QWidget* cell : cells_) {
    if (cell) height = std::max(height, cell->sizeHint().height());
  }
  return {static_cast<int>(std::ceil(width)), height};
}

app::theme::StyleRecord over_row_inset(app::theme::StyleRecord s, double left) {
  constexpr double inset = app::components::table::kRowInset;
  s.inset.left = left;
  if (s.width) s.width->value += inset;
  if (s.min_width) s.min_width->value += inset;
  s.padding.left = inset;
  return s;
}

void ColumnStrip::place() {
  const QRect area = contentsRect();
  const auto spans = app::components::table::column_spans(columns_, area.width());
  for (size_t i = 0; i < cells_.size() && i < spans.size(); ++i) {
    if (QWidget* cell = cells_[i]) {
      cell->setGeometry(area.left() + static_cast<int>(spans[i].left), area.top(),
                        static_cast<int>(spans[i].width), area.height());
    }
  }
}

}  // namespace vek::app::ui::components::table
