#pragma once
// Shares of a whole as nested rectangles: items tiled by a squarified layout (each row of
// tiles chosen so its worst aspect ratio stays as small as possible), children tiled
// inside their item, or filling the view while it is zoomed into one item.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/scene.h"

namespace vek::app::charts {

// The texts are only shown; the sizes are the weights, in one unit across the items and
// their children (an amount, say), never read back from a text.
struct TreemapChild {
  std::string detail;
  std::string label;
  std::string share_text;  // a percent text
  double weight = 0;
  friend bool operator==(const TreemapChild&, const TreemapChild&) = default;
};

struct TreemapItem {
  std::string label;  // also the key a drill-down path names
  std::string caption;
  std::string value_text;  // an amount text
  std::string extra;       // the host's own data
  std::vector<TreemapChild> children;
  Color color;
  double weight = 0;
  friend bool operator==(const TreemapItem&, const TreemapItem&) = default;
};

struct TreemapInput {
  std::string label;
  std::string detail;
  std::string note;
  double weight = 0;
  Color color;
};

struct TreemapTile {
  std::string label;
  std::string detail;
  std::string note;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  size_t index = 0;  // position of its input
  Color color;
};

TreemapInput item_input(const TreemapItem& item);
// The child at `position` among its siblings, in a shade of its item's colour.
TreemapInput child_input(const TreemapItem& item, size_t position);

// Tiles for the inputs in the rectangle, in input order; 3 px between tiles.
std::vector<TreemapTile> layout_items(const std::vector<TreemapInput>& inputs, Rect rect);

struct TreemapHover {
  enum class Kind : uint8_t { None, Item, Child };
  Kind kind = Kind::None;
  size_t item = 0;
  size_t child = 0;
  friend bool operator==(const TreemapHover&, const TreemapHover&) = default;
};

// What the view keeps between events; the Qt view forwards its events here.
struct TreemapState {
  bool pointer_inside = false;
  Point pointer;
  std::optional<size_t> zoom;
  TreemapHover hover;
  std::vector<TreemapItem> items;
  std::vector<TreemapTile> tiles;                     // top level, or the zoomed item's children
  std::vector<std::vector<TreemapTile>> child_tiles;  // per top-level tile; empty when zoomed
  std::optional<std::string> zoom_key;
  double width = 0;
  double height = 0;
  bool show_children = true;
};

void relayout(TreemapState& state);
void set_items(TreemapState& state, std::vector<TreemapItem> items);
void set_show_children(TreemapState& state, bool show);
void set_zoom_key(TreemapState& state, std::optional<std::string> key);
// Stores a size that moved by more than half a pixel and relayouts; true when it did.
bool set_size(TreemapState& state, double width, double height);

TreemapHover treemap_hit(const TreemapState& state, Point p);
// Where the keys stand on the tiles drawn, in order, so the pointer there hovers and presses
// the tile itself: its middle, or beside its children on the rim they leave while they show.
std::vector<Point> treemap_key_points(const TreemapState& state);
// Each returns whether the view needs a repaint.
bool pointer_move(TreemapState& state, Point p);
bool pointer_leave(TreemapState& state);

// The text colour of a label on a tile: the theme's primary or inverse text, whichever
// stands out more, or black or white when neither reaches a contrast of 4.5:1.
Color tile_label_color(Color tile, const ChartLook& look);

// Tiles with their labels in a colour that reads on each; the hovered tile's tooltip beside
// its label, inside the view.
Scene treemap_scene(const TreemapState& state, const ChartLook& look, const MeasureText& measure);

}  // namespace vek::app::charts
