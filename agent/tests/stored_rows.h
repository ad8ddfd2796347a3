#pragma once
// SQL text for the rows several tool tests store: a quoted literal, an amount of dollars
// as the money JSON, a bare brokerage account, and the head of a note insert.

#include <string>

namespace vek::agent::testing {

// `text` as an SQL string literal (it must hold no quote).
inline std::string q(const std::string& text) { return "'" + text + "'"; }

// A USD amount as the stored money JSON, quoted.
inline std::string money_json(const std::string& amount) {
  return "'{\"amount\":\"" + amount + "\",\"currency\":\"USD\"}'";
}

// A brokerage account at 'Bank' with only the required columns.
inline std::string account_row(const std::string& id) {
  return "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES ('" + id +
         "', 'Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z')";
}

// The head of an insert into user_events, where notes are stored; rows follow it.
inline const char* const kNoteInsert =
    "INSERT INTO user_events (id, kind, scope, security_id, account_id, event_date, end_date, title, body, "
    "color, created_at, updated_at) VALUES ";

}  // namespace vek::agent::testing
