#pragma once
// The name a security is shown under where the window kept one when it was opened (the page
// and its trail, the palette's subject, the recent list): the record's name as it is now, so
// a rename (by this window or another program) reaches every place that names it.

#include <span>
#include <string>
#include <string_view>

#include "app/logic/window/state/records.h"
#include "core/records.h"

namespace vek::app::security {

// The record of `symbol` (trimmed): the first whose ticker matches it with ASCII letters
// compared without case, else the one whose id is the symbol upper-cased; none for the
// benchmark's own series or a blank symbol.
const core::Security* record_named(std::string_view symbol, std::span<const core::Security> securities);

// That record's name when it has one, else `kept`.
std::string name_as_now(std::string_view symbol, const std::string& kept,
                        std::span<const core::Security> securities);
state::RecentSecurity named_as_now(state::RecentSecurity entry, std::span<const core::Security> securities);
// The same for an entry that knows its record's id.
std::string name_by_id_as_now(std::string_view security_id, const std::string& kept,
                              std::span<const core::Security> securities);

}  // namespace vek::app::security
