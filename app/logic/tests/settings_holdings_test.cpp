/*
 * Follows the holdings settings from TOML text to the values and labels a select shows, and back
 * into a saved file. The plain tests build a LayeredConfig in memory, turn it into a record with
 * holdings_record and compare what holdings_initial_value gives for a key. The fixture tests bind
 * signals to a draft, set them, save the draft into a temporary folder and read that folder again.
 * Binding has to come before a signal is set, since the draft judges a change against the starting
 * value it was bound with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/holdings.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/tests/temp_dir.h"
#include "core/config/config.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// Puts the text in the user layer alone. Text that does not parse leaves that layer as
// constructed, so the result then reads like a config with no user settings.
LayeredConfig holdings_toml(const std::string& user_text) {
  LayeredConfig c;
  auto parsed = core::config::parse_toml(user_text);
  if (parsed.ok()) c.user = std::move(*parsed);
  return c;
}

// std::get throws when the value holds a bool or a list, so a key of the wrong kind fails the test
// instead of comparing as an empty text.
std::string text_of_value(const HoldingsValue& v) { return std::get<std::string>(v); }

// The label a select's trigger shows for the field's value.
std::string shown_label(std::string_view key, const std::string& value) {
  return components::current_label(holdings_field(key).options, value).label;
}

TEST(SettingsHoldingsFields, TwentyThreeKeysInBindOrderAndEveryOneShown) {
  // Stops the test on a wrong count, because front() and back() below must not be called on an
  // empty list.
  ASSERT_EQ(holdings_fields().size(), 23u);
  EXPECT_EQ(holdings_fields().front().key, "holdings.default_view");
  EXPECT_EQ(holdings_fields().back().key, "holdings.filters.default_type_filter");
  ASSERT_EQ(holdings_display_order().size(), 23u);
  // Equal sizes alone would let one key be missing while another is listed twice. Looking up each
  // key closes that gap, and the lookup by key must lead back to the same field.
  for (const HoldingsField& f : holdings_fields()) {
    EXPECT_NE(std::find(holdings_display_order().begin(), holdings_display_order().end(), f.key),
              holdings_display_order().end())
        << f.key;
    EXPECT_EQ(holdings_field(f.key).key, f.key);
  }
  // This 23 counts the table's columns, a separate list from the 23 settings above; adding a
  // setting does not change it.
  EXPECT_EQ(holdings_column_catalog().size(), 23u);
  EXPECT_EQ(holdings_column_catalog()[6].value, "market_value_native");
}

TEST(SettingsHoldingsFields, InitialValuesAndWhatTheTriggersShow) {
  const auto defaults = holdings_record(LayeredConfig{});
  struct Case {
    const char* toml;
    std::string_view key;
    std::string value;
    std::string label;
  };
  // Two rules meet in these rows. A known option is normalised to its stored spelling, so "1y"
  // becomes "1Y" and "FIFO" becomes "fifo". An unknown one is kept as the value while the trigger
  // shows a listed option: "2Y" stays "2Y" under the label "1 year", and 45 days stays "45" under
  // "10". The account filter is trimmed, and blank means "all", but free_text keeps its padding.
  // An empty label marks a row whose label is not compared.
  const std::vector<Case> cases = {
      {"", "holdings.default_view", "grouped", "Grouped by account"},
      {"", "holdings.default_sort", "market_value", "Market value"},
      {"", "holdings.allocation_mode", "portfolio", "Portfolio"},
      {"[holdings]\nallocation_mode = \"account\"\n", "holdings.allocation_mode", "account", "By account"},
      {"[holdings]\ndefault_sort = \"cost_basis\"\n", "holdings.default_sort", "cost_basis", "Market value"},
      {"[holdings.drawer]\ndefault_range = \"1y\"\n", "holdings.drawer.default_range", "1Y", "1 year"},
      {"[holdings.drawer]\ndefault_range = \"2Y\"\n", "holdings.drawer.default_range", "2Y", "1 year"},
      {"[holdings.drawer]\ndefault_lot_method = \"FIFO\"\n", "holdings.drawer.default_lot_method", "fifo",
       "FIFO"},
      {"[holdings.sparkline]\ndays = 45\n", "holdings.sparkline.days", "45", "10"},
      {"[holdings.sparkline]\ncolor = \"palette\"\n", "holdings.sparkline.color", "palette", "Palette"},
      {"[holdings.filters]\ndefault_account_filter = \"  \"\n", "holdings.filters.default_account_filter",
       "all", ""},
      {"[holdings.filters]\ndefault_account_filter = \" acc-1 \"\n",
       "holdings.filters.default_account_filter", "acc-1", ""},
      {"[holdings.filters]\ndefault_type_filter = \"Equity\"\n", "holdings.filters.default_type_filter",
       "Equity", "All types"},
      {"[holdings.filters]\nfree_text = \" etf \"\n", "holdings.filters.free_text", " etf ", ""},
  };
  for (const Case& c : cases) {
    // The trace names the key and the TOML text, since a failure inside the loop would otherwise
    // not tell which row it came from.
    SCOPED_TRACE(std::string(c.key) + " from " + c.toml);
    const auto record = holdings_record(holdings_toml(c.toml));
    EXPECT_EQ(text_of_value(holdings_initial_value(record, c.key)), c.value);
    if (!c.label.empty()) {
      EXPECT_EQ(shown_label(c.key, c.value), c.label);
    }
  }
  // The default table shows 11 of the 23 columns. The round trip test below relies on this being
  // different from its full pick.
  EXPECT_EQ(std::get<std::vector<std::string>>(holdings_initial_value(defaults, "holdings.columns")).size(),
            11u);
  EXPECT_TRUE(std::get<std::vector<std::string>>(holdings_initial_value(defaults, "holdings.sticky_columns"))
                  .empty());
  EXPECT_TRUE(std::get<bool>(holdings_initial_value(defaults, "holdings.drawer.enabled")));
  EXPECT_FALSE(std::get<bool>(holdings_initial_value(defaults, "holdings.sparkline.animate")));
  // A number setting is held as text while it is edited, so that a select can carry it;
  // bind_integer_text turns it back into an integer for the file.
  EXPECT_EQ(text_of_value(holdings_initial_value(defaults, "holdings.drawer.dividend_history_size")), "12");
  EXPECT_EQ(value_source(LayeredConfig{}, "holdings.default_view"), ValueSource::Default);
}

// Fields bound as the section binds them, saved into a temporary folder.
class SettingsHoldingsDraft : public ::testing::Test {
 protected:
  // The draft is created inside the scope, and so are the signals bound later. gtest builds a new
  // fixture for each test, so no draft or scope carries over from one to the next.
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] { draft = create_draft(); });
  }
  void TearDown() override { scope.dispose(); }
  // Creates a signal for one text setting and binds it with the same initial text, so a field
  // starts out unchanged. Pass integer for a setting the file stores as a number. A key whose
  // value is a bool or a list throws in std::get.
  reactive::Signal<std::string> text(const core::config::HoldingsConfig& record, std::string_view key,
                                     bool integer = false) {
    return scope.run([&] {
      const std::string initial = std::get<std::string>(holdings_initial_value(record, key));
      auto field = reactive::create_signal(initial);
      if (integer)
        bind_integer_text(draft, field, initial, key);
      else
        bind_text(draft, field, initial, key);
      return field;
    });
  }
  // Reads the saved user layer from disk. An unreadable folder and an absent key both give
  // nullopt, so a test expecting nullopt should also expect one key that was written, as the
  // dividend_history_size check does.
  std::optional<ConfigValue> written(std::string_view key) const {
    auto layers = data::config::read_layers(dir.path());
    if (!layers.ok()) return std::nullopt;
    const ConfigValue* v = core::config::get_dotted(layers->user, key);
    // The pointer leads into layers, which ends with this function, so the value is copied out
    // before returning.
    return v ? std::optional<ConfigValue>(*v) : std::nullopt;
  }

  reactive::Scope scope;
  SettingsDraft draft;
  app::testing::TempDir dir;
};

TEST_F(SettingsHoldingsDraft, NormalisedValuesAreSavedOnlyWhenAnotherOptionIsPicked) {
  // The record comes from memory and its TOML is not put in the folder. Whatever written() finds
  // later was therefore put there by the save.
  const auto record = holdings_record(
      holdings_toml("[holdings.drawer]\ndefault_range = \"1y\"\n[holdings.sparkline]\ndays = 45\n"
                    "[holdings.filters]\ndefault_account_filter = \" acc-1 \"\n"));
  const auto range = text(record, "holdings.drawer.default_range");
  const auto days = text(record, "holdings.sparkline.days", true);
  const auto account = text(record, "holdings.filters.default_account_filter");
  const auto history = text(record, "holdings.drawer.dividend_history_size", true);
  // The file text was "1y" and " acc-1 ", but the fields were bound with "1Y" and "acc-1". Setting
  // those same texts equals the starting value, so the draft must stay clean. This is checked
  // before history is set, which does make a change.
  range.set("1Y");
  account.set("acc-1");
  EXPECT_FALSE(has_unsaved_changes(draft)) << "the same options again are no change";
  history.set("50");
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  EXPECT_EQ(written("holdings.drawer.dividend_history_size"), ConfigValue(50)) << "an integer, not a text";
  EXPECT_EQ(written("holdings.drawer.default_range"), std::nullopt);
  EXPECT_EQ(written("holdings.sparkline.days"), std::nullopt);
  // 45 is not among the offered options, yet it stays in the field; saving another setting neither
  // replaces it nor writes it.
  EXPECT_EQ(days.get_untracked(), "45");
  EXPECT_EQ(written("holdings.filters.default_account_filter"), std::nullopt);
}

// The settings file keeps the columns by these ids (files written by every earlier version
// hold them): each is offered by the chips, written as it is, and read back as its column in
// the picked order; an id the table does not know is left out with a warning, the rest kept.
TEST_F(SettingsHoldingsDraft, EveryColumnIdRoundTripsThroughTheSettingsFile) {
  const std::vector<std::string> stored = {"ticker",
                                           "name",
                                           "account",
                                           "quantity",
                                           "price",
                                           "market_value",
                                           "market_value_native",
                                           "currency",
                                           "cost_basis",
                                           "day_change",
                                           "day_change_pct",
                                           "sparkline",
                                           "gain_loss",
                                           "gain_loss_pct",
                                           "weight",
                                           "source",
                                           "tags",
                                           "pe",
                                           "fwd_pe",
                                           "ev_ebitda",
                                           "div_yield",
                                           "wk52_pos",
                                           "rev_cagr_3y"};
  std::vector<std::string> offered;
  for (const components::SelectOption& o : holdings_column_catalog()) offered.push_back(o.value);
  // Compares spelling and order together, so renaming an id or moving a column in the catalog
  // fails here.
  EXPECT_EQ(offered, stored);
  // The enum values in table order. The reversed comparison below holds only while this table and
  // the stored ids run in the same order.
  std::vector<config::HoldingsColumn> every;
  for (const config::HoldingsColumnInfo& c : config::holdings_column_table()) every.push_back(c.column);
  ASSERT_EQ(every.size(), stored.size());

  // The reversed order differs from the catalog's, so code that sorted the picks back into table
  // order would be caught.
  std::vector<std::string> picked(stored.rbegin(), stored.rend());
  const auto record = holdings_record(LayeredConfig{});
  const auto columns = scope.run([&] {
    const auto initial =
        std::get<std::vector<std::string>>(holdings_initial_value(record, "holdings.columns"));
    auto field = reactive::create_signal(initial);
    bind_texts(draft, field, initial, "holdings.columns");
    return field;
  });
  columns.set(picked);
  ASSERT_TRUE(save_into(draft, dir.path()).empty());
  auto layers = data::config::read_layers(dir.path());
  ASSERT_TRUE(layers.ok());
  core::config::HoldingsConfig read = holdings_record(*layers);
  EXPECT_EQ(std::get<std::vector<std::string>>(holdings_initial_value(read, "holdings.columns")), picked)
      << "written as the stored ids";
  {
    // The braces end this capture before the second one begins. Known ids must log nothing, or the
    // single warning expected later would prove little.
    vek::log::Capture cap;
    EXPECT_EQ(config::holdings_columns(read),
              std::vector<config::HoldingsColumn>(every.rbegin(), every.rend()));
    EXPECT_TRUE(cap.records().empty());
  }

  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next read. Opening it also truncates the file, dropping the 23 ids saved above.
  std::ofstream(dir.path() / "user.toml") << "[holdings]\ncolumns = [\"pe\", \"gone_column\", \"ticker\"]\n";
  layers = data::config::read_layers(dir.path());
  ASSERT_TRUE(layers.ok());
  read = holdings_record(*layers);
  vek::log::Capture cap;
  // From "pe", "gone_column", "ticker" the unknown middle id drops out, and the other two keep
  // their order.
  EXPECT_EQ(config::holdings_columns(read), (std::vector<config::HoldingsColumn>{
                                                config::HoldingsColumn::Pe, config::HoldingsColumn::Ticker}));
  const auto records = cap.records();
  // The sizes are asserted before indexing, since records[0] or fields[0] on an empty list would
  // be undefined behaviour.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, vek::log::Level::Warn);
  ASSERT_EQ(records[0].fields.size(), 1u);
  EXPECT_EQ(records[0].fields[0].second, "gone_column");
}

TEST(SettingsHoldingsFields, FilterValuesAndNumberOptions) {
  EXPECT_EQ(filter_value_or_all(""), "all");
  // The no-break space must be trimmed along with the space and the tab; a trim for ASCII blanks
  // alone would keep it as a filter.
  EXPECT_EQ(filter_value_or_all(" \t\u00a0"), "all");
  EXPECT_EQ(filter_value_or_all(" etf "), "etf");
  EXPECT_EQ(number_options({8, 12}), (std::vector<components::SelectOption>{{"8", "8"}, {"12", "12"}}));
}

}  // namespace
}  // namespace vek::app::settings
