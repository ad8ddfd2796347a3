#pragma once
// What every brokerage request shares before it is signed: the ten permitted endpoints,
// the query string that is both sent and signed, and which failed sends may be retried.
//
// Also known as snaptrade::endpoint_permitted, snaptrade::encode_query,
// snaptrade::percent_encode and snaptrade::is_transient_transport_error.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/net/error.h"
#include "data/net/transport.h"

namespace vek::data::snaptrade::client {

using QueryPair = std::pair<std::string, std::string>;

// The method and the path (without "/api/v1" and without query) match one of the ten
// endpoints, segment by segment and case-sensitively; "{accountId}" stands for one
// non-empty segment. Nothing is decoded.
bool endpoint_permitted(net::Method method, std::string_view path);
// Pairs stably sorted by key bytes, "key=value" percent-encoded, joined with "&".
std::string encode_query(const std::vector<QueryPair>& pairs);
// Every byte but A-Z a-z 0-9 - . _ ~ as %XX in upper-case hexadecimal.
std::string percent_encode(std::string_view text);
// A failure before any answer began: a time-out before the status line, a failed
// connection or a failed send. A time-out while the body was read is not.
bool is_in_transit(const net::HttpError& error);

}  // namespace vek::data::snaptrade::client
