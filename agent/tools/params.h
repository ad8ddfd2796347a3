#pragma once
// The parameter records the catalogue itself declares. A tool's own issue may add fields;
// the selecting list of the five broad read tools is here already so the listing can
// publish its accepted values.

#include <optional>
#include <string>
#include <vector>

#include "agent/tools/record.h"

namespace vek::agent::tools {

using record::Absent;
using record::RecordInfo;

struct GetAppStateParams {
  std::optional<bool> include_surfaces;

  static constexpr RecordInfo kRecord{"GetAppStateParams", "vek_agent::tools::app::GetAppStateParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("include_surfaces", s.include_surfaces,
            "Include the full customizable-surface catalog. Default true; set\nfalse when you only want to "
            "know where "
            "the user is.");
  }
};

struct ListHoldingsParams {
  std::optional<std::string> account_id;
  std::optional<std::string> tag;
  std::optional<std::string> ticker;
  std::optional<bool> include_lots;

  static constexpr RecordInfo kRecord{"ListHoldingsParams", "vek_agent::tools::portfolio::ListHoldingsParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("account_id", s.account_id);
    v.field("tag", s.tag);
    v.field("ticker", s.ticker);
    v.field("include_lots", s.include_lots);
  }
};

// Where compare_companies takes its peers from; the body enforces that exactly one is given.
struct PeersParam {
  std::optional<std::vector<std::string>> tickers;
  std::optional<std::string> tag;
  std::optional<std::string> related;

  static constexpr RecordInfo kRecord{"PeersParam", "vek_agent::tools::financials::PeersParam", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tickers", s.tickers);
    v.field("tag", s.tag);
    v.field("related", s.related);
  }
};

struct CompareCompaniesParams {
  PeersParam peers;
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> templates;
  std::optional<bool> include_scatter;
  std::optional<std::string> scatter_x;
  std::optional<std::string> scatter_y;

  static constexpr RecordInfo kRecord{"CompareCompaniesParams",
                                      "vek_agent::tools::financials::CompareCompaniesParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("peers", s.peers);
    v.field("subject", s.subject);
    v.field("templates", s.templates);
    v.field("include_scatter", s.include_scatter);
    v.field("scatter_x", s.scatter_x);
    v.field("scatter_y", s.scatter_y);
  }
};

struct DeleteNoteParams {
  std::string note_id;

  static constexpr RecordInfo kRecord{"DeleteNoteParams", "vek_agent::tools::notes::DeleteNoteParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("note_id", s.note_id);
  }
};

struct GetPortfolioParams {
  std::optional<std::vector<std::string>> include;

  static constexpr RecordInfo kRecord{"GetPortfolioParams", "vek_agent::tools::portfolio::GetPortfolioParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("include", s.include,
            "Which parts of the snapshot to assemble; see the parameter\ndescription for values.");
  }
};

struct GetPerformanceParams {
  std::optional<std::vector<std::string>> include;

  static constexpr RecordInfo kRecord{"GetPerformanceParams",
                                      "vek_agent::tools::analytics::GetPerformanceParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("include", s.include, "Which views to compute; see the parameter description for values.");
  }
};

struct GetCompanyParams {
  std::optional<std::vector<std::string>> sections;

  static constexpr RecordInfo kRecord{"GetCompanyParams", "vek_agent::tools::company::GetCompanyParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("sections", s.sections, "Which sections to assemble; see the parameter description for values.");
  }
};

struct GetFinancialsParams {
  std::optional<std::vector<std::string>> view;

  static constexpr RecordInfo kRecord{"GetFinancialsParams",
                                      "vek_agent::tools::financials::GetFinancialsParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("view", s.view, "Which views to compute; see the parameter description for values.");
  }
};

struct ListFilingsParams {
  std::optional<std::vector<std::string>> families;

  static constexpr RecordInfo kRecord{"ListFilingsParams", "vek_agent::tools::financials::ListFilingsParams",
                                      ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("families", s.families, "Which filing families to include; see the parameter description.");
  }
};

}  // namespace vek::agent::tools
