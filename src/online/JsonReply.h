#pragma once

#include <json/value.h>

#include <string_view>

namespace JsonReply {

// Reads JSON as the replies have always been read (JsonCpp's Reader, comments dropped): text after
// the value and repeated members are accepted, the last of repeated members wins. False for text
// that is not JSON, and for nesting deeper than the reader's stack limit, which a reply must never
// turn into an end of the program.
bool Parse(std::string_view text, Json::Value& value);

} // namespace JsonReply
