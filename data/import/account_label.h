#pragma once
// The label statement import shows for a stored account.

#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace vek::data::import {

// The display name when present (even blank), else the nickname when present, else the
// id. Nothing is trimmed.
std::string account_label_or_id(const core::Account& account);

// The broker a CSV layout key stands for: "Interactive Brokers", "E*TRADE", else the key
// with its first character upper-cased; none for "", "generic" and "ofx".
std::optional<std::string> layout_broker(std::string_view layout);

// What a new imported account is called: its broker (the statement's broker id, else the
// layout's broker, else "Imported") and the last four digits of its number ("vanguard.com
// …7890"), or the whole key when it does not end in four digits, so two brokers' accounts
// of one number differ.
std::string imported_account_name(std::optional<std::string_view> broker, std::string_view number);

}  // namespace vek::data::import
