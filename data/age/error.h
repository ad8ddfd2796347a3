#pragma once
// The error of the age file layer.

#include <string>

#include "core/result.h"

namespace vek::data::age {

struct Error {
  enum class Kind {
    IdentityParse,  // an identity or recipient text does not parse
    Header,         // not an age file, or a malformed or truncated header
    NoMatch,        // no stanza opens with the key, header MAC mismatch, work factor too high
    Payload,        // damaged or truncated payload
    Encrypt,        // setting up the encryption failed
  };
  Kind kind;
  std::string message;
};

template <class T>
using AgeResult = Result<T, Error>;

}  // namespace vek::data::age
