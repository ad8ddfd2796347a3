#pragma once
// The lines the table shows: the page's rows filtered, sorted by the effective sort column
// and, when grouping is on, cut into groups, each introduced by a header and followed by
// the extra lines the page adds for it. One procedure for every row type.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "core/decimal.h"

namespace vek::app::components::table {

// The dot before a group's title.
struct GroupDot {
  enum class Kind : uint8_t { None, Derived, ColorKey };
  Kind kind = Kind::Derived;
  std::string color_key;  // ColorKey only: a tag colour's key
  friend bool operator==(const GroupDot&, const GroupDot&) = default;
};

// One summary entry of a group header; `amount` texts are masked while amounts are hidden
// and the header's flag is set.
struct GroupValue {
  std::string text;
  bool amount = false;
  friend bool operator==(const GroupValue&, const GroupValue&) = default;
};

// What the page says about a group, taken from the group's first row in sorted order.
struct GroupInfo {
  std::string label;
  std::optional<std::string> value_text;
  GroupDot dot;
  std::optional<std::string> badge;
  std::vector<GroupValue> values;
  friend bool operator==(const GroupInfo&, const GroupInfo&) = default;
};

// A group header line.
struct Group {
  std::string key;  // the group's identity, compared byte for byte
  GroupInfo info;
  std::string count_text;  // "3 rows", "1 row", "1,204 rows"
  bool flag = false;       // mask the summary amounts
  friend bool operator==(const Group&, const Group&) = default;
};

// A list shared by reference: copies are cheap and never change it. Null reads as empty.
template <class T>
using SharedList = std::shared_ptr<const std::vector<T>>;

template <class T>
SharedList<T> share_list(std::vector<T> items) {
  return std::make_shared<const std::vector<T>>(std::move(items));
}

template <class T>
size_t list_size(const SharedList<T>& list) {
  return list ? list->size() : 0;
}

// The data rows as a table shows them: the page's list, in the display's order when that
// is another, so a sorted table of 50,000 rows publishes its order, not a copy of its rows.
template <class Row>
class ShownRows {
 public:
  ShownRows() = default;
  // The rows in their own order.
  ShownRows(SharedList<Row> rows) : rows_(std::move(rows)) {}  // NOLINT(google-explicit-constructor)
  // The rows at `order`'s places in `rows`, in that order.
  ShownRows(SharedList<Row> rows, std::vector<uint32_t> order)
      : rows_(std::move(rows)), order_(std::make_shared<const std::vector<uint32_t>>(std::move(order))) {}

  size_t size() const { return order_ ? order_->size() : list_size(rows_); }
  bool empty() const { return size() == 0; }
  const Row& operator[](size_t i) const { return (*rows_)[order_ ? (*order_)[i] : i]; }
  // Whether these are `rows` as given, all of them and in their own order.
  bool shows(const SharedList<Row>& rows) const { return !order_ && rows_ == rows; }

  // The same list in the same order, not merely equal rows.
  friend bool operator==(const ShownRows& a, const ShownRows& b) {
    return a.rows_ == b.rows_ && (a.order_ == b.order_ || (a.order_ && b.order_ && *a.order_ == *b.order_));
  }

 private:
  SharedList<Row> rows_;
  std::shared_ptr<const std::vector<uint32_t>> order_;  // none: every row in its own order
};

// A data line: one of the page's rows. A line of a table's own list points into that list
// and keeps it, so a display list of 50,000 rows holds no second copy of them.
template <class Row>
class Data {
 public:
  Data(Row row) : row_(std::make_shared<const Row>(std::move(row))) {}  // NOLINT(google-explicit-constructor)
  Data(const SharedList<Row>& rows, size_t i) : row_(rows, &(*rows)[i]) {}

  const Row& row() const { return *row_; }

 private:
  std::shared_ptr<const Row> row_;
};

// A line of a label and a value text, added by the page after a group header.
struct Cash {
  std::string id;
  std::string value_text;
  bool amount = false;  // the value text is an amount and masks while amounts are hidden
  friend bool operator==(const Cash&, const Cash&) = default;
};

// A line of a label and an animated amount, added by the page after a group header.
struct Sum {
  std::string id;
  std::string label;
  core::Decimal amount;
  std::shared_ptr<const std::function<std::string(const core::Decimal&)>> format;
  uint8_t flag = 0;
};

template <class Row>
using DisplayRow = std::variant<Group, Data<Row>, Cash, Sum>;

// The page's callbacks the display list runs.
template <class Row>
struct DisplayInputs {
  std::function<bool(const Row&)> filter;                                  // none: every row
  std::function<std::pair<std::string, GroupInfo>(const Row&)> group_key;  // none: no groups
  // The key alone, the same as group_key's, when that is cheaper than the header's texts:
  // group_key is then asked only of each group's first row.
  std::function<std::string(const Row&)> group_id;
  std::function<std::vector<DisplayRow<Row>>(const std::string&)> group_extra;
  // The rows a group stands for when the list holds only some of them (a paged listing);
  // none: the rows it holds.
  std::function<std::optional<uint64_t>(const std::string&)> group_count;
  bool group_header_flag = false;
};

// "N rows" as a group header counts them: grouped, "1 row" for one.
std::string rows_count_text(size_t count);

// The display list of `rows` under `columns`, grouped when `grouped` and a group callback
// exist, sorted by `sort` when it names an existing column. The sort is stable in both
// directions: rows that compare equal keep their source order, and rows the column's
// `missing` says hold no value follow the others in either direction. Its data lines share
// `rows`.
template <class Row>
std::vector<DisplayRow<Row>> build_display_rows(const SharedList<Row>& shared,
                                                const std::vector<TableColumn<Row>>& columns,
                                                const DisplayInputs<Row>& in, bool grouped,
                                                const std::optional<TableSort>& sort) {
  std::vector<DisplayRow<Row>> out;
  if (!shared) return out;
  const std::vector<Row>& rows = *shared;
  // Places in `rows`, so filtering and sorting move no row.
  std::vector<size_t> working;
  working.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!in.filter || in.filter(rows[i])) working.push_back(i);
  }
  if (sort && sort->column < columns.size() && working.size() > 1) {
    const TableColumn<Row>& column = columns[sort->column];
    if (column.compare) {
      const Compare<Row>& compare = column.compare;
      const auto known_end = column.missing
                                 ? std::stable_partition(working.begin(), working.end(),
                                                         [&](size_t i) { return !column.missing(rows[i]); })
                                 : working.end();
      const bool descending = sort->descending;
      std::stable_sort(working.begin(), known_end, [&](size_t a, size_t b) {
        return descending ? compare(rows[a], rows[b]) > 0 : compare(rows[a], rows[b]) < 0;
      });
    }
  }
  if (!in.group_key || !grouped) {
    out.reserve(working.size());
    for (size_t i : working) out.emplace_back(Data<Row>(shared, i));
    return out;
  }
  struct Bucket {
    GroupInfo info;
    std::vector<size_t> rows;
  };
  std::unordered_map<std::string, size_t> index;
  std::vector<std::pair<std::string, Bucket>> groups;  // in order of first appearance
  for (size_t i : working) {
    if (in.group_id) {
      std::string id = in.group_id(rows[i]);
      auto [it, fresh] = index.try_emplace(std::move(id), groups.size());
      if (fresh) groups.push_back({it->first, Bucket{in.group_key(rows[i]).second, {}}});
      groups[it->second].second.rows.push_back(i);
      continue;
    }
    auto [key, info] = in.group_key(rows[i]);
    auto [it, fresh] = index.try_emplace(key, groups.size());
    if (fresh) groups.push_back({std::move(key), Bucket{std::move(info), {}}});
    groups[it->second].second.rows.push_back(i);
  }
  out.reserve(working.size() + groups.size());
  for (auto& [key, bucket] : groups) {
    const std::optional<uint64_t> whole = in.group_count ? in.group_count(key) : std::nullopt;
    out.emplace_back(Group{key, std::move(bucket.info), rows_count_text(whole ? *whole : bucket.rows.size()),
                           in.group_header_flag});
    if (in.group_extra) {
      for (auto& extra : in.group_extra(key)) out.push_back(std::move(extra));
    }
    for (size_t i : bucket.rows) out.emplace_back(Data<Row>(shared, i));
  }
  return out;
}

// The same over rows of the caller's own, shared for the lines.
template <class Row>
std::vector<DisplayRow<Row>> build_display_rows(const std::vector<Row>& rows,
                                                const std::vector<TableColumn<Row>>& columns,
                                                const DisplayInputs<Row>& in, bool grouped,
                                                const std::optional<TableSort>& sort) {
  return build_display_rows(share_list(rows), columns, in, grouped, sort);
}

// The data rows of a display list as places in `rows`, in order, without headers and
// special lines; none when a line holds a row that is not one of `rows`.
template <class Row>
std::optional<std::vector<uint32_t>> data_places(const std::vector<DisplayRow<Row>>& lines,
                                                 const std::vector<Row>& rows) {
  std::vector<uint32_t> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    const auto* data = std::get_if<Data<Row>>(&line);
    if (!data) continue;
    const Row* at = &data->row();
    if (at < rows.data() || at >= rows.data() + rows.size()) return std::nullopt;
    out.push_back(static_cast<uint32_t>(at - rows.data()));
  }
  return out;
}

// The data rows of a display list, in order, without headers and special lines.
template <class Row>
std::vector<Row> data_rows(const std::vector<DisplayRow<Row>>& lines) {
  std::vector<Row> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    if (const auto* data = std::get_if<Data<Row>>(&line)) out.push_back(data->row());
  }
  return out;
}

}  // namespace vek::app::components::table
