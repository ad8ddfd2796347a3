// The schema generator's rules and the session catalogue as the request handler lists it.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <future>
#include <map>
#include <set>

#include "agent/server/handler.h"
#include "agent/tests/fake_router.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/former_names.h"
#include "agent/tools/params.h"
#include "agent/tools/schema.h"

namespace vek::agent {
namespace {

using record::Absent;
using record::RecordInfo;

// Shares the first `RecordInfo` string with `OtherLeaf` but not the second, so the generator has
// to keep the two apart instead of merging them into one definition.
struct Leaf {
  std::string id;
  static constexpr RecordInfo kRecord{"Leaf", "test::a::Leaf", "A leaf."};
  // `Self` is deduced, so one field listing can serve a const record as well as one that is being
  // filled in.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id, "Its id.");
  }
};
// Another record of the same name elsewhere.
struct OtherLeaf {
  bool on = false;
  static constexpr RecordInfo kRecord{"Leaf", "test::b::Leaf", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    // Without a description argument the expected property has no `description` key, rather than
    // an empty one.
    v.field("on", s.on);
  }
};
// Puts the shapes the generator treats differently into one record: a nested record that is
// required, optional and in a list, optional lists and scalars, signed and unsigned integers, and
// a second record whose name clashes with the first.
struct Root {
  Leaf first;
  std::optional<Leaf> second;
  std::vector<Leaf> many;
  std::optional<std::vector<std::string>> names;
  std::optional<std::string> note;
  std::optional<uint32_t> count;
  int64_t delta = 0;
  uint64_t big = 0;
  OtherLeaf other;
  static constexpr RecordInfo kRecord{"Root", "test::Root", "The root."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("first", s.first, "First leaf.");
    // The `std::optional` is what makes `second` nullable and keeps it out of `required`; `names`,
    // `note` and `count` are treated the same way without `Absent::Omit`.
    v.field("second", s.second, "Second leaf.", Absent::Omit);
    v.field("many", s.many);
    v.field("names", s.names);
    v.field("note", s.note);
    v.field("count", s.count);
    v.field("delta", s.delta);
    v.field("big", s.big);
    v.field("other", s.other);
  }
};
struct Flat {
  std::optional<std::string> a;
  std::optional<bool> b;
  static constexpr RecordInfo kRecord{"Flat", "test::Flat", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("a", s.a);
    v.field("b", s.b);
  }
};

TEST(SchemaGenerator, FollowsTheRecordConventions) {
  const std::string got = to_json_text(schema::root_schema<Root>());
  // The comparison is on text, so it pins the order too: object keys come out sorted, while
  // `required` keeps the order in which `fields` lists them. `Leaf` is used three times and
  // defined once, and the clashing record becomes `Leaf2`. A reference with a description keeps
  // that description beside its `$ref`.
  EXPECT_EQ(
      got,
      R"({"$defs":{"Leaf":{"description":"A leaf.","properties":{"id":{"description":"Its id.","type":"string"}},)"
      R"("required":["id"],"type":"object"},"Leaf2":{"properties":{"on":{"type":"boolean"}},"required":["on"],)"
      R"("type":"object"}},"$schema":"https://json-schema.org/draft/2020-12/schema","description":"The root.",)"
      R"("properties":{"big":{"format":"uint64","minimum":0,"type":"integer"},)"
      R"("count":{"format":"uint32","minimum":0,"type":["integer","null"]},)"
      R"("delta":{"format":"int64","type":"integer"},)"
      R"("first":{"$ref":"#/$defs/Leaf","description":"First leaf."},)"
      R"("many":{"items":{"$ref":"#/$defs/Leaf"},"type":"array"},)"
      R"("names":{"items":{"type":"string"},"type":["array","null"]},)"
      R"("note":{"type":["string","null"]},"other":{"$ref":"#/$defs/Leaf2"},)"
      R"("second":{"anyOf":[{"$ref":"#/$defs/Leaf"},{"type":"null"}],"description":"Second leaf."}},)"
      R"("required":["first","many","delta","big","other"],"title":"Root","type":"object"})");
  // All optional: no "required"; no nested records: no "$defs".
  EXPECT_EQ(
      to_json_text(schema::root_schema<Flat>()),
      R"({"$schema":"https://json-schema.org/draft/2020-12/schema","properties":{"a":{"type":["string","null"]},)"
      R"("b":{"type":["boolean","null"]}},"title":"Flat","type":"object"})");
}

constexpr std::array<std::string_view, 2> kSides = {"buy", "sell"};
// The same word list appears once as a required field and once as an optional one, to show that
// null joins the enum only for the optional one.
struct Words {
  record::OneOf<kSides> side;
  std::optional<record::OneOf<kSides>> maybe;
  static constexpr RecordInfo kRecord{"Words", "test::Words", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("side", s.side);
    v.field("maybe", s.maybe);
  }
};

TEST(SchemaGenerator, AClosedWordListIsAnEnumOnTheWayOutAndIn) {
  // For `maybe`, null has to be in both `enum` and `type`. JSON Schema applies the two keywords
  // together, so null in just one of them would still be rejected.
  EXPECT_EQ(
      to_json_text(schema::root_schema<Words>()),
      R"({"$schema":"https://json-schema.org/draft/2020-12/schema","properties":)"
      R"({"maybe":{"enum":["buy","sell",null],"type":["string","null"]},)"
      R"("side":{"enum":["buy","sell"],"type":"string"}},"required":["side"],"title":"Words","type":"object"})");
  // An explicit null for the optional word decodes like the published schema promises, and does
  // not count as a word outside the list.
  auto decoded = record::decode_params<Words>(*testing::parse_json(R"({"side":"sell","maybe":null})"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->side.text, "sell");
  auto refused = record::decode_params<Words>(*testing::parse_json(R"({"side":"hold"})"));
  ASSERT_FALSE(refused);
  // Just the offending word is looked for, so the rest of the message may be reworded without
  // breaking this test.
  EXPECT_NE(refused.error().message.find("hold"), std::string::npos) << refused.error().message;
}

TEST(SchemaGenerator, NullableWrapsEachShape) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // How null is added depends on the shape. A `type` or `anyOf` gains one more entry unless null
  // is already there, so applying the function twice changes nothing for them. A `$ref` or `oneOf`
  // schema is wrapped whole in a new `anyOf`, title included. A `const` turns into a two-value
  // `enum`, and an `enum` with a `type` is widened in both places.
  for (const Case& c : {
           Case{R"({"type":"string"})", R"({"type":["string","null"]})"},
           Case{R"({"type":["string","integer"]})", R"({"type":["string","integer","null"]})"},
           Case{R"({"type":["string","null"]})", R"({"type":["string","null"]})"},
           Case{R"({"$ref":"#/$defs/X"})", R"({"anyOf":[{"$ref":"#/$defs/X"},{"type":"null"}]})"},
           Case{R"({"anyOf":[{"type":"string"}]})", R"({"anyOf":[{"type":"string"},{"type":"null"}]})"},
           Case{R"({"anyOf":[{"type":"string"},{"type":"null"}]})",
                R"({"anyOf":[{"type":"string"},{"type":"null"}]})"},
           Case{R"({"oneOf":[{"type":"string"}],"title":"t"})",
                R"({"anyOf":[{"oneOf":[{"type":"string"}],"title":"t"},{"type":"null"}]})"},
           Case{R"({"const":"x"})", R"({"enum":["x",null]})"},
           Case{R"({"enum":["x","y"]})", R"({"enum":["x","y",null]})"},
           Case{R"({"enum":["x"],"type":"string"})", R"({"enum":["x",null],"type":["string","null"]})"},
       })
    EXPECT_EQ(to_json_text(schema::nullable(*testing::parse_json(c.in))), c.out) << c.in;
}

TEST(SchemaGenerator, PublishedFormsDropTheRootTitleAndDescriptionAndAreCached) {
  // The input form comes back as a result that can fail, because its root has to be an object
  // schema; the output form below is returned directly.
  auto in = schema::input_schema<Root>();
  ASSERT_TRUE(in);
  EXPECT_EQ((*in)->find("title"), nullptr);
  EXPECT_EQ((*in)->find("description"), nullptr);
  // Dropping the title and description must not take the definitions along, since the `$ref`s in
  // the properties still point at them.
  EXPECT_NE((*in)->find("$defs"), nullptr);
  auto again = schema::input_schema<Root>();
  // Comparing pointers and not contents shows that the second call returns the stored schema
  // instead of building an equal one.
  EXPECT_EQ(again->get(), in->get());
  auto out = schema::output_schema<Root>();
  EXPECT_EQ(out.get(), schema::output_schema<Root>().get());
  EXPECT_EQ(out->find("title"), nullptr);

  struct Case {
    std::string_view schema;
    std::string_view error;
  };
  // The three ways a root can be wrong have separate messages. A one-element list `["object"]` is
  // refused as well, although JSON Schema itself would accept it as meaning the same type.
  for (const Case& c :
       {Case{R"({})", "Invalid input schema for `x::P`: the root \"type\" is missing"},
        Case{R"({"type":["object"]})", "Invalid input schema for `x::P`: the root \"type\" is not a string"},
        Case{R"({"type":"array"})",
             "Invalid input schema for `x::P`: the root \"type\" is not \"object\""}}) {
    // The second argument is just the type name quoted in the message, so no real record is needed
    // here.
    auto checked = schema::check_input_root(*testing::parse_json(c.schema), "x::P");
    ASSERT_FALSE(checked) << c.schema;
    EXPECT_EQ(checked.error().message, c.error);
  }
}

TEST(ParameterRecords, DecodeAsTheToolsExpect) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view error;  // empty: decodes
  };
  // Turns the tool name into the matching parameter type. On success there is nothing to return
  // but `Unit`; on failure `VEK_TRY` leaves the lambda with the decode error. A tool name other
  // than the first two is decoded as `list_holdings`, so a case for a new tool needs its own
  // branch.
  auto decode = [](std::string_view tool,
                   std::string_view arguments) -> vek::Result<vek::Unit, record::DecodeError> {
    const JsonValue args = *testing::parse_json(arguments);
    if (tool == "compare_companies") {
      VEK_TRY(record::decode_params<tools::CompareCompaniesParams>(args));
    } else if (tool == "delete_note") {
      VEK_TRY(record::decode_params<tools::DeleteNoteParams>(args));
    } else {
      VEK_TRY(auto p, record::decode_params<tools::ListHoldingsParams>(args));
      // Decoding without an error is not enough for `{"whatever":1}`: the unknown key must not end
      // up in a filter either. A filter that is set is reported as an error, which fails the case
      // that expects none.
      if (p.account_id || p.tag || p.ticker || p.include_lots) return Err(record::DecodeError{"filters set"});
    }
    return vek::Unit{};
  };
  // Decoding judges shapes, not combinations, so `peers` with both `tickers` and `tag` passes.
  // Null counts as absent for the optional `templates` but is a type error for the required
  // `note_id`. Unknown keys are skipped first, which is why `{"id":"n1"}` is reported as a missing
  // `note_id` and not as an unexpected `id`.
  for (const Case& c : {
           Case{"compare_companies", R"({})", "missing field `peers`"},
           Case{"compare_companies", R"({"peers":"AAPL"})",
                "invalid type: string \"AAPL\", expected struct PeersParam"},
           Case{"compare_companies", R"({"peers":{"tickers":["A"],"tag":"t"}})", ""},
           Case{"compare_companies", R"({"peers":{"related":"A","x":1},"templates":null})", ""},
           Case{"delete_note", R"({"id":"n1"})", "missing field `note_id`"},
           Case{"delete_note", R"({"note_id":null})", "invalid type: null, expected a string"},
           Case{"delete_note", R"({"note_id":"n1"})", ""},
           Case{"list_holdings", R"({"include_lots":"true"})",
                "invalid type: string \"true\", expected a boolean"},
           Case{"list_holdings", R"({"whatever":1})", ""},
       }) {
    auto got = decode(c.tool, c.arguments);
    if (c.error.empty()) {
      EXPECT_TRUE(got) << c.tool << " " << c.arguments;
    } else {
      ASSERT_FALSE(got) << c.tool << " " << c.arguments;
      EXPECT_EQ(got.error().message, c.error);
    }
  }
}

// Wires a server from a capability channel, a context and the real tool router, and lets a test
// send requests straight to the handler without a transport. It starts with an empty capability
// set, so calls stop at the capability gate until a test publishes another one.
struct CatalogueBed {
  CatalogueBed() {
    auto [tx, rx] = AgentCapabilities::make(CapabilitySet{});
    // The sending half is kept for as long as the bed lives, so that a test can change the
    // capabilities after the server has been built. The settings hold the receiving half.
    publisher = std::make_unique<AgentCapabilities::Sender>(std::move(tx));
    auto ctx = std::make_shared<AgentContext>();
    ctx->settings = std::make_shared<AgentSettings>(rx);
    // The bed and the context share one log, so a test can read through `activity` what the calls
    // recorded. The member already exists here because its initialiser runs before the constructor
    // body.
    ctx->activity = activity;
    server.context = ctx;
    // The router gets the same context as the server, so both see the same settings and log.
    server.router = tools::build_tool_router(ctx);
  }
  // Turns the handler's callback into a blocking call. The promise is filled by the callback and
  // the future waits for it, so it makes no difference whether the answer comes on this thread or
  // another. A request whose callback does not run would hang the test here.
  RpcAnswer ask(std::string method, std::string_view params) {
    std::promise<RpcAnswer> p;
    auto f = p.get_future();
    // `server::` still means the namespace although a member has that name: before `::` the
    // language looks up namespaces and types, not variables. `params` has to be valid JSON,
    // because the parse result is dereferenced unchecked.
    server::handle_request(server, server::Request{std::move(method), *testing::parse_json(params)},
                           RequestContext{}, [&](RpcAnswer a) { p.set_value(std::move(a)); });
    return f.get();
  }
  std::unique_ptr<AgentCapabilities::Sender> publisher;
  std::shared_ptr<ActivityLog> activity = std::make_shared<ActivityLog>();
  AgentServer server;
};

TEST(Catalogue, ListsTwentyOneToolsInByteOrderWithTheirProfiles) {
  CatalogueBed bed;
  ASSERT_NE(bed.server.router, nullptr);
  RpcAnswer a = bed.ask("tools/list", "{}");
  ASSERT_TRUE(a);
  JsonValue list = *testing::parse_json(a.value().text);
  // A reference into `list`, which therefore has to outlive it. The local name does not hide the
  // namespace in `tools::kToolCount`, since a variable is ignored before `::`.
  const auto& tools = list.find("tools")->items;
  ASSERT_EQ(tools.size(), tools::kToolCount);
  std::vector<std::string> names;
  // Filled in list order, so a position found in `names` is also the position in `tools`; the
  // lookup of `get_company` further down relies on that.
  for (const auto& t : tools) names.push_back(t.find("name")->text);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "compare_companies");
  EXPECT_EQ(names.back(), "show_in_app");
  std::map<std::string, std::string> annotations;
  for (const auto& t : tools) {
    std::set<std::string> keys;
    for (const auto& m : t.members) keys.insert(m.key);
    // Comparing whole sets catches an extra key as well as a missing one.
    EXPECT_EQ(keys, (std::set<std::string>{"annotations", "description", "inputSchema", "name",
                                           "outputSchema", "title"}));
    EXPECT_EQ(t.find("inputSchema")->find("type")->text, "object");
    EXPECT_EQ(t.find("inputSchema")->find("title"), nullptr);
    EXPECT_EQ(t.find("inputSchema")->find("description"), nullptr);
    EXPECT_EQ(t.find("outputSchema")->find("type")->text, "object");
    annotations[t.find("name")->text] = to_json_text(*t.find("annotations"));
  }
  // The read-only tools checked here carry no `destructiveHint`, while the writing ones state it
  // either way. `openWorldHint` tells a quote apart from a portfolio read.
  EXPECT_EQ(annotations["get_portfolio"],
            R"({"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true})");
  EXPECT_EQ(annotations["get_quote"], R"({"idempotentHint":true,"openWorldHint":true,"readOnlyHint":true})");
  EXPECT_EQ(annotations["delete_tag"],
            R"({"destructiveHint":true,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})");
  EXPECT_EQ(annotations["show_in_app"],
            R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})");
  // The selecting lists carry their accepted values.
  const JsonValue& company =
      tools[static_cast<size_t>(std::find(names.begin(), names.end(), "get_company") - names.begin())];
  // The values stand in vocabulary order, the same list and order the selector's error message
  // gives. The item type has no null: the list as a whole may be absent, but not an element of it.
  EXPECT_EQ(to_json_text(*company.find("inputSchema")->find("properties")->find("sections")->find("items")),
            R"({"enum":["profile","estimates","ownership","related","in_portfolio"],"type":"string"})");
}

// The answers built of parts say per part what became of it; each one's schema tells an
// agent what the outcomes mean, in the one definition they all refer to.
TEST(Catalogue, EveryPartOutcomeIsDescribedInTheSchemaOfEachToolThatReportsThem) {
  CatalogueBed bed;
  RpcAnswer a = bed.ask("tools/list", "{}");
  ASSERT_TRUE(a);
  JsonValue list = *testing::parse_json(a.value().text);
  // Holds pointers into `list` and not copies, so `list` must stay alive and unchanged while they
  // are used.
  std::map<std::string, const JsonValue*> outputs;
  for (const auto& t : list.find("tools")->items) outputs[t.find("name")->text] = t.find("outputSchema");
  const std::pair<const char*, const char*> tools[] = {{"get_portfolio", "include"},
                                                       {"get_performance", "include"},
                                                       {"get_company", "sections"},
                                                       {"get_financials", "views"}};
  for (const auto& [tool, field] : tools) {
    SCOPED_TRACE(tool);
    // Looking up a name that is not in the map inserts a null pointer, which the assertion below
    // turns into a readable failure.
    const JsonValue* schema = outputs[tool];
    ASSERT_NE(schema, nullptr);
    // The items refer to the shared definition instead of repeating it, so the outcomes explained
    // there hold for the four tools alike.
    EXPECT_EQ(to_json_text(*schema->find("properties")->find(field)->find("items")),
              R"({"$ref":"#/$defs/SectionStatusDto"})");
    const JsonValue* status = schema->find("$defs")->find("SectionStatusDto");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->find("description"), nullptr);
    const std::string doc = status->find("description")->text;
    for (const char* says : {"this section is empty", "this section failed", "needs another capability"})
      EXPECT_NE(doc.find(says), std::string::npos) << says;
    // `code` and `message` are not required, since a section that went well has neither to report.
    EXPECT_EQ(to_json_text(*status->find("required")), R"(["section","status"])");
    const JsonValue* properties = status->find("properties");
    for (const char* key : {"section", "status", "code", "message"}) {
      ASSERT_NE(properties->find(key), nullptr) << key;
      ASSERT_NE(properties->find(key)->find("description"), nullptr) << key;
      EXPECT_FALSE(properties->find(key)->find("description")->text.empty()) << key;
    }
    const JsonValue* outcome = properties->find("status");
    // There is no null among the words because `status` is required. The loop below then checks
    // that the description explains each word, written in backticks.
    EXPECT_EQ(to_json_text(*outcome->find("enum")), R"(["ok","error","capability_disabled"])");
    for (const char* word : {"`ok`", "`error`", "`capability_disabled`"})
      EXPECT_NE(outcome->find("description")->text.find(word), std::string::npos) << word;
  }
}

TEST(Catalogue, WithEveryCapabilityOffEachToolIsRefusedBeforeItsBody) {
  CatalogueBed bed;
  // Arguments for the tools that cannot be called with `{}`. They are decoded before the
  // capability gate, so without its entry `delete_note` would fail with a missing `note_id` and
  // not reach the refusal tested here. A new tool with a required argument needs an entry too.
  const std::map<std::string, std::string> needs = {
      {"compare_companies", R"({"peers":{"tickers":["AAPL"]}})"},
      {"delete_note", R"({"note_id":"n1"})"},
      {"delete_tag", R"({"tag_id":"t1"})"},
      {"list_filings", R"({"ticker":"AAPL"})"},
      {"get_financials", R"({"ticker":"AAPL"})"},
      {"get_quote", R"({"tickers":["AAPL"]})"},
      {"get_price_history", R"({"ticker":"AAPL","start":"2024-01-01","end":"2024-01-31"})"},
      {"search_symbols", R"({"query":"app"})"},
      {"get_company", R"({"ticker":"AAPL"})"},
      {"set_ui_preferences", R"({"surface":"overview.metrics","reset":true})"},
      {"show_in_app", R"({"target":{"view":"holdings"}})"}};
  size_t n = 0;
  // Walking the router's own tools, and not a list of names, brings a newly registered tool into
  // this test by itself.
  for (const ToolRecord& t : bed.server.router->tools()) {
    auto it = needs.find(t.name);
    const std::string args = it == needs.end() ? "{}" : it->second;
    // The request is put together as text without escaping, so names and arguments must already be
    // valid inside JSON.
    RpcAnswer a = bed.ask("tools/call", R"({"name":")" + t.name + R"(","arguments":)" + args + "}");
    // A closed gate is not an RPC error. The call is answered, and the refusal is a JSON object
    // inside the text of the first content item, which is why the text is parsed a second time
    // below.
    ASSERT_TRUE(a) << t.name << ": " << a.error().message;
    JsonValue result = *testing::parse_json(a.value().text);
    JsonValue data = *testing::parse_json(result.find("content")->items.at(0).find("text")->text);
    EXPECT_EQ(data.find("code")->text, "capability_disabled") << t.name;
    ++n;
  }
  EXPECT_EQ(n, tools::kToolCount);
  // A refusal at the gate is recorded as well, with one event for each call.
  EXPECT_EQ(bed.activity->size(), tools::kToolCount);
}

// Unknown argument names are skipped by every tool, at the top and inside a nested record,
// as the published schemas allow: a misspelt key decodes, and the call goes on to its gate.
TEST(Catalogue, EveryToolSkipsAnArgumentItDoesNotKnow) {
  CatalogueBed bed;
  // Fragments of an argument object, each with a trailing comma because the misspelt key is
  // appended after it. Records that nest another one carry an unknown key inside as well, such as
  // `tikcers` in `peers` or `veiw` in `target`. `get_performance` requires nothing and is listed
  // just for its nested `series`.
  const std::map<std::string, std::string> needs = {
      {"compare_companies", R"("peers":{"tickers":["AAPL"],"tikcers":["MSFT"]},)"},
      {"delete_note", R"("note_id":"n1",)"},
      {"delete_tag", R"("tag_id":"t1",)"},
      {"list_filings", R"("ticker":"AAPL",)"},
      {"get_financials", R"("ticker":"AAPL",)"},
      {"get_quote", R"("tickers":["AAPL"],)"},
      {"get_price_history", R"("ticker":"AAPL","start":"2024-01-01","end":"2024-01-31",)"},
      {"search_symbols", R"("query":"app",)"},
      {"get_company", R"("ticker":"AAPL",)"},
      {"get_performance", R"("series":{"limit":5,"page":2},)"},
      {"set_ui_preferences", R"("surface":"overview.metrics","items":[{"id":"cash","visible":true,"x":1}],)"},
      {"show_in_app", R"("target":{"view":"holdings","veiw":"notes"},)"}};
  size_t n = 0;
  for (const ToolRecord& t : bed.server.router->tools()) {
    auto it = needs.find(t.name);
    // For `delete_note` this gives `{"note_id":"n1","rnage":"1y"}`, and for a tool without an
    // entry `{"rnage":"1y"}`.
    const std::string args = "{" + (it == needs.end() ? std::string() : it->second) + R"("rnage":"1y"})";
    RpcAnswer a = bed.ask("tools/call", R"({"name":")" + t.name + R"(","arguments":)" + args + "}");
    ASSERT_TRUE(a) << t.name << " " << args << ": " << a.error().message;
    JsonValue result = *testing::parse_json(a.value().text);
    JsonValue data = *testing::parse_json(result.find("content")->items.at(0).find("text")->text);
    // The gate comes after the decoding, so getting its refusal proves that the unknown keys did
    // not stop the call.
    EXPECT_EQ(data.find("code")->text, "capability_disabled") << t.name;
    ++n;
  }
  EXPECT_EQ(n, tools::kToolCount);
}

TEST(Catalogue, CompanyEarningsAndUiPreferenceDefinitions) {
  CatalogueBed bed;
  RpcAnswer a = bed.ask("tools/list", "{}");
  ASSERT_TRUE(a);
  JsonValue list = *testing::parse_json(a.value().text);
  std::map<std::string, JsonValue> tools;
  // Copies the definitions into a map. References to its elements stay valid when a later
  // `tools[...]` inserts another, so `company`, `earnings` and `ui` can be held throughout the
  // test.
  for (const auto& t : list.find("tools")->items) tools[t.find("name")->text] = t;
  const JsonValue& company = tools["get_company"];
  const JsonValue& earnings = tools["get_earnings"];
  const JsonValue& ui = tools["set_ui_preferences"];

  for (const JsonValue* t : {&company, &earnings})
    EXPECT_EQ(to_json_text(*t->find("annotations")),
              R"({"idempotentHint":true,"openWorldHint":true,"readOnlyHint":true})");
  EXPECT_EQ(to_json_text(*ui.find("annotations")),
            R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})");
  EXPECT_EQ(ui.find("title")->text, "Set UI Preferences");
  const std::string& description = company.find("description")->text;
  EXPECT_TRUE(description.ends_with("each resolves independently")) << description;
  EXPECT_NE(description.find("and \u2014 with the read_portfolio capability \u2014 your own"),
            std::string::npos);

  // The generator leaves `required` out when no field is required, so its absence is turned into a
  // word that can be compared like the lists.
  auto required = [](const JsonValue& schema) {
    const JsonValue* r = schema.find("required");
    return r ? to_json_text(*r) : std::string("absent");
  };
  EXPECT_EQ(required(*company.find("inputSchema")), R"(["ticker"])");
  // Nothing is required by the schema, because every field of this record is optional.
  EXPECT_EQ(required(*earnings.find("inputSchema")), "absent");
  EXPECT_EQ(required(*ui.find("inputSchema")), R"(["surface"])");
  EXPECT_EQ(required(*ui.find("inputSchema")->find("$defs")->find("SetUiItem")), R"(["id","visible"])");
  EXPECT_EQ(to_json_text(*ui.find("inputSchema")->find("properties")->find("items")->find("items")),
            R"({"$ref":"#/$defs/SetUiItem"})");
  // The lower bound of 0 comes with the unsigned type. The upper limit of 365 is stated in the
  // description alone, and the schema has no `maximum` for it.
  EXPECT_EQ(to_json_text(*earnings.find("inputSchema")->find("properties")->find("horizon_days")),
            R"({"description":"How many days ahead count as \"upcoming\". Default 90, max 365.",)"
            R"("format":"uint32","minimum":0,"type":["integer","null"]})");
  EXPECT_EQ(required(*ui.find("outputSchema")), R"(["surface"])");
  const JsonValue& show = tools["show_in_app"];
  EXPECT_EQ(required(*show.find("inputSchema")), R"(["target"])");
  const JsonValue* target = show.find("inputSchema")->find("$defs")->find("ShowTargetParam");
  ASSERT_NE(target, nullptr);
  // That exactly one field is to be given is said in words; the schema itself marks none as
  // required and would accept an empty target.
  EXPECT_EQ(target->find("description")->text, "Where to take the user. Supply exactly one field.");
  EXPECT_EQ(required(*target), "absent");
  EXPECT_EQ(to_json_text(*target->find("properties")->find("performance")->find("type")),
            R"(["boolean","null"])");
  // Showing something answers with the same required fields as asking for the state, so an agent
  // can read both answers alike.
  for (const char* name : {"get_app_state", "show_in_app"}) {
    const JsonValue& out = *tools[name].find("outputSchema");
    EXPECT_EQ(required(out), R"(["view","available_views","surfaces"])") << name;
    EXPECT_EQ(to_json_text(*out.find("properties")->find("selected_tag")->find("type")),
              R"(["string","null"])");
  }
  // The line break in the middle is part of the published text and has to match.
  EXPECT_EQ(company.find("outputSchema")->find("properties")->find("stale")->find("description")->text,
            "True when the served snapshot's own age is at or past the 24h\nfreshness TTL: a refresh was "
            "attempted and did not succeed.");
  EXPECT_EQ(required(*company.find("outputSchema")->find("$defs")->find("ShortInterestDto")), "absent");
  EXPECT_EQ(required(*earnings.find("outputSchema")),
            R"(["entries","upcoming","recently_reported","no_data","errors","as_of"])");

  // Refused by the decoding, before the capability gate and without an activity event.
  for (std::string_view call :
       {R"({"name":"get_earnings","arguments":{"portfolio":true,"horizon_days":-1}})",
        R"({"name":"get_earnings","arguments":{"tickers":["A"],"horizon_days":1.5}})",
        R"({"name":"get_company","arguments":{"sections":["profile"]}})",
        R"({"name":"set_ui_preferences","arguments":{"surface":"s","items":[["a"]]}})"}) {
    // The cases are a negative number and a fraction for an unsigned integer, a missing `ticker`,
    // and a pair with one element. Here the RPC itself fails, unlike a refusal at the capability
    // gate, which is answered as a tool result.
    RpcAnswer refused = bed.ask("tools/call", call);
    ASSERT_FALSE(refused) << call;
    // -32602 is the JSON-RPC code for invalid params.
    EXPECT_EQ(refused.error().code, -32602) << call;
    EXPECT_TRUE(refused.error().message.starts_with("failed to deserialize parameters: ")) << call;
  }
  // Activity is recorded from the gate onwards, so calls that fail to decode leave the log empty.
  EXPECT_EQ(bed.activity->size(), 0u);
}

TEST(ParameterRecords, ASurfaceItemIsAnObjectOrAPair) {
  struct Case {
    std::string_view arguments;
    std::string_view error;  // empty: decodes to a visible "a" then a hidden "b"
  };
  // A pair is read by position, id first and then visibility, and may be mixed with objects in one
  // list. Its length must be exactly two: `["a",true,1]` is too long and `["a"]` too short. An
  // object is read by name and reports the field it lacks, and a bare string is neither form.
  for (const Case& c : {
           Case{R"({"surface":"s","items":[{"id":"a","visible":true},["b",false]]})", ""},
           Case{R"({"surface":"s","items":[["a",true,1]]})",
                "invalid length 3, expected fewer elements in array"},
           Case{R"({"surface":"s","items":[["a"]]})",
                "invalid length 1, expected struct SetUiItem with 2 elements"},
           Case{R"({"surface":"s","items":["a"]})", "invalid type: string \"a\", expected struct SetUiItem"},
           Case{R"({"surface":"s","items":[{"id":"a"}]})", "missing field `visible`"},
       }) {
    auto got = record::decode_params<tools::SetUiPreferencesParams>(*testing::parse_json(c.arguments));
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().message;
      // The size is asserted first so that the `at` calls below cannot throw on a short list.
      ASSERT_EQ(got->items->size(), 2u);
      EXPECT_TRUE(got->items->at(0).visible);
      EXPECT_EQ(got->items->at(1).id, "b");
      EXPECT_FALSE(got->items->at(1).visible);
    } else {
      ASSERT_FALSE(got) << c.arguments;
      EXPECT_EQ(got.error().message, c.error);
    }
  }
}

TEST(Catalogue, AWindowToolWithoutTheWindowSaysSo) {
  CatalogueBed bed;
  CapabilitySet all;
  // With every capability on, the gate lets the call through, and what answers is the tool itself.
  for (Capability c : kCapabilities) all.set(c, true);
  // Reaches the running server through the receiver its settings hold; the router is not rebuilt.
  // This has to come before the call, which would otherwise end in `capability_disabled`.
  bed.publisher->send(all);
  RpcAnswer a = bed.ask("tools/call", R"({"name":"show_in_app","arguments":{"target":{"view":"holdings"}}})");
  ASSERT_TRUE(a);
  JsonValue result = *testing::parse_json(a.value().text);
  // The bed sets nothing but settings and activity on the context, so the tool finds no window.
  // The answer is still a tool result, marked as not worth repeating.
  EXPECT_EQ(
      result.find("content")->items.at(0).find("text")->text,
      R"({"code":"app_unreachable","message":"the Vek window is not available to agents","retryable":false})");
  // The log keeps the error code behind an `error:` prefix, and not the message.
  EXPECT_EQ(bed.activity->snapshot().at(0).outcome, "error:app_unreachable");
}

}  // namespace
}  // namespace vek::agent

namespace vek::agent {
namespace {

// Where an amount's currency is said: a currency member of its own object, the `_base`
// suffix (the answer's `base_currency`), or its description naming the currency it is in.
struct AmountWalk {
  // Where `$ref`s are looked up. It is null for a schema without `$defs`, and references are then
  // noted but not followed.
  const JsonValue* defs = nullptr;
  // Names of the definitions met so far. Each is walked once, which also ends the recursion when a
  // record refers to itself.
  std::set<std::string> seen;
  // Offending fields as a path, such as `Record.price`, for the failure message.
  std::vector<std::string> unlabelled;

  // A text that refers to a currency member: `currency`, `base_currency`, `cash_currency`.
  static bool refers_to_currency(const JsonValue* doc) {
    // The closing backtick lets one search match `currency` as well as names ending in it, and
    // skips prose that just mentions a currency. A missing description counts as no reference.
    return doc && doc->text.find("currency`") != std::string::npos;
  }
  // A label covers the whole object: either its own description refers to a currency member, or
  // one of its properties has `currency` in its key.
  static bool names_currency(const JsonValue& object) {
    if (refers_to_currency(object.find("description"))) return true;
    const JsonValue* properties = object.find("properties");
    if (!properties) return false;
    for (const auto& m : properties->members)
      if (m.key.find("currency") != std::string::npos) return true;
    return false;
  }
  // Goes by a fixed list of exact names. A `_base` field is not on it and so is not checked, and a
  // new kind of amount has to be added here before the walk can notice it.
  static bool is_amount(std::string_view name) {
    // Built on the first call and then reused. The views point at string literals, which live as
    // long as the program.
    static const std::set<std::string_view> kAmounts = {"amount",
                                                        "fees",
                                                        "price",
                                                        "last",
                                                        "previous_close",
                                                        "bid",
                                                        "ask",
                                                        "open",
                                                        "high",
                                                        "low",
                                                        "close",
                                                        "adj_close",
                                                        "value",
                                                        "market_value",
                                                        "cost_basis",
                                                        "basis",
                                                        "basis_reported",
                                                        "computed_basis_at",
                                                        "cash",
                                                        "cash_balance",
                                                        "total_value",
                                                        "day_change",
                                                        "unrealized_gain",
                                                        "net_contributions",
                                                        "value_change",
                                                        "revenue",
                                                        "earnings",
                                                        "eps",
                                                        "eps_actual",
                                                        "eps_estimate",
                                                        "eps_avg",
                                                        "eps_low",
                                                        "eps_high",
                                                        "revenue_avg",
                                                        "market_cap",
                                                        "total_debt",
                                                        "cash_and_equivalents",
                                                        "target_low",
                                                        "target_mean",
                                                        "target_high",
                                                        "current_price",
                                                        "gross_profit",
                                                        "operating_income",
                                                        "net_income",
                                                        "ebitda",
                                                        "fcf",
                                                        "tev",
                                                        "week52_high",
                                                        "week52_low",
                                                        "prev_close",
                                                        "day_high",
                                                        "day_low"};
    return kAmounts.contains(name);
  }
  // Walks a schema depth first. `where` is the path to the current place and starts again at the
  // definition's name behind a `$ref`, so a fault in a shared record is reported under that record
  // and not under the tool that led to it.
  void object(const JsonValue& schema, const std::string& where) {
    if (const JsonValue* ref = schema.find("$ref")) {
      // `#/$defs/SectionStatusDto` becomes `SectionStatusDto`, the part after the last slash.
      const std::string name = ref->text.substr(ref->text.rfind('/') + 1);
      // The name is inserted before the definition is entered; doing it afterwards would let a
      // record that contains itself recurse without end.
      if (!seen.insert(name).second || !defs) return;
      if (const JsonValue* def = defs->find(name)) object(*def, name);
      return;
    }
    // `additionalProperties` may also be a plain true or false in JSON Schema, so the kind is
    // checked before going in.
    for (const char* nest : {"items", "additionalProperties"})
      if (const JsonValue* inner = schema.find(nest); inner && inner->kind == JsonValue::Kind::Object)
        object(*inner, where);
    // An optional record is published as `anyOf` of its `$ref` and null, so skipping the
    // alternatives would miss it. The null branch has no properties and adds nothing.
    for (const char* alternatives : {"anyOf", "oneOf", "allOf"})
      if (const JsonValue* list = schema.find(alternatives))
        for (const auto& a : list->items) object(a, where);
    const JsonValue* properties = schema.find("properties");
    if (!properties) return;
    // Taken from this object alone and not handed down: a nested object needs a label of its own,
    // even when the one around it has a currency.
    const bool labelled = names_currency(schema);
    // A `_base` amount is in its answer's `base_currency`, by the schema's own convention.
    for (const auto& m : properties->members) {
      // The field's own description is the last way to name a currency. For a `$ref` field that
      // text stands beside the reference, so it is read here, before the walk moves on to the
      // definition.
      if (is_amount(m.key) && !labelled && !refers_to_currency(m.value.find("description")))
        unlabelled.push_back(where + "." + m.key);
      // Called for plain values too; they have no properties, so the call returns without adding
      // anything.
      object(m.value, where + "." + m.key);
    }
  }
};

// An amount an agent reads without its currency is read in the wrong one: every amount of
// every answer says which it is in.
TEST(Catalogue, EveryAmountOfEveryAnswerNamesItsCurrency) {
  CatalogueBed bed;
  RpcAnswer a = bed.ask("tools/list", "{}");
  ASSERT_TRUE(a);
  JsonValue list = *testing::parse_json(a.value().text);
  size_t records_walked = 0;
  for (const auto& t : list.find("tools")->items) {
    const std::string name = t.find("name")->text;
    const JsonValue* schema = t.find("outputSchema");
    ASSERT_NE(schema, nullptr) << name;
    // A new walk for each tool, because definitions belong to one schema. A record shared by two
    // tools is therefore checked in both.
    AmountWalk walk;
    walk.defs = schema->find("$defs");
    walk.object(*schema, name);
    EXPECT_TRUE(walk.unlabelled.empty()) << ::testing::PrintToString(walk.unlabelled);
    records_walked += walk.seen.size();
  }
  // Guards against an empty pass: if no reference had been met in the whole list, the empty
  // `unlabelled` lists above would say little.
  EXPECT_GT(records_walked, 0u);
}

// An argument's text that sends an agent to a former tool for its value sends it to a call
// that is refused: no input schema names one in backticks, as a tool is named there.
TEST(Catalogue, NoArgumentSendsAnAgentToAFormerTool) {
  CatalogueBed bed;
  RpcAnswer a = bed.ask("tools/list", "{}");
  ASSERT_TRUE(a);
  JsonValue list = *testing::parse_json(a.value().text);
  // Descriptions from the input schemas, joined with line breaks so that the end of one and the
  // start of the next cannot form a name together.
  std::string texts;
  // A `std::function` because the lambda calls itself; with `auto` its name could not be used
  // inside its own initialiser.
  std::function<void(const JsonValue&)> walk = [&](const JsonValue& v) {
    for (const auto& m : v.members) {
      // A property may itself be called `description`, and its value is then a schema object and
      // not a text. The kind check leaves that out, and the next step still walks into it.
      if (m.key == "description" && m.value.kind == JsonValue::Kind::String) texts += m.value.text + "\n";
      walk(m.value);
    }
    for (const auto& item : v.items) walk(item);
  };
  for (const auto& t : list.find("tools")->items) walk(*t.find("inputSchema"));
  // A control for the loop below: if tools were no longer written in backticks, the search for
  // former names would find nothing and pass without testing anything.
  EXPECT_NE(texts.find("`get_portfolio`"), std::string::npos) << "the texts name tools this way";
  // The backticks around the name keep a former name from matching inside a longer one or in
  // ordinary prose.
  for (const auto& former : tools::kFormerToolNames)
    EXPECT_EQ(texts.find("`" + std::string(former.name) + "`"), std::string::npos) << former.name;
}

}  // namespace
}  // namespace vek::agent
