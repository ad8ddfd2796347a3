#pragma once
// Statement files carrying the hostile names of core/tests/hostile_names.h, one bought
// security per name (tickers such as HN00, HN01, …), for every test of the import's doors.

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/tests/hostile_names.h"

namespace vek::data::testing {

// The ticker of the security named by row `i` of the table.
inline std::string ticker(size_t i, const char* prefix = "HN") {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02zu", prefix, i);
  return buf;
}

// An XML statement whose security list names each security (SECNAME) with a hostile name.
inline std::string hostile_ofx(const char* prefix = "HN") {
  const auto& names = core::testing::hostile_names();
  std::string trades, list;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string t = ticker(i, prefix);
    trades += "<BUYSTOCK><INVBUY><INVTRAN><FITID>F" + t + "</FITID><DTTRADE>20240301</DTTRADE></INVTRAN>" +
              "<SECID><UNIQUEID>" + t + "</UNIQUEID></SECID><UNITS>1</UNITS><UNITPRICE>10</UNITPRICE>" +
              "<TOTAL>-10</TOTAL></INVBUY></BUYSTOCK>";
    list += "<STOCKINFO><SECINFO><SECID><UNIQUEID>" + t + "</UNIQUEID></SECID><SECNAME>" + names[i].name +
            "</SECNAME><TICKER>" + t + "</TICKER></SECINFO></STOCKINFO>";
  }
  return "<OFX><INVSTMTRS><CURDEF>USD</CURDEF><INVACCTFROM><ACCTID>HN1234</ACCTID></INVACCTFROM>"
         "<INVTRANLIST>" +
         trades + "</INVTRANLIST></INVSTMTRS><SECLIST>" + list + "</SECLIST></OFX>";
}

// A CSV record ends at a line break, quoted or not: a name holding one cannot come that way.
inline bool fits_a_record(const std::string& name) { return name.find_first_of("\r\n") == std::string::npos; }

// A CSV activity file whose Description column holds each hostile name that fits a record.
inline std::string hostile_csv(const char* prefix = "HN") {
  const auto& names = core::testing::hostile_names();
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\n";
  for (size_t i = 0; i < names.size(); ++i) {
    if (!fits_a_record(names[i].name)) continue;
    std::string cell;
    for (char c : names[i].name) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += "2024-03-01,Buy," + ticker(i, prefix) + ",\"" + cell + "\",1,10,10\n";
  }
  return text;
}

}  // namespace vek::data::testing
