#include "JsonReply.h"

#include <json/reader.h>

#include <exception>

namespace JsonReply {

bool Parse(std::string_view text, Json::Value& value)
{
    try {
        Json::Reader reader;
        return reader.parse(text.data(), text.data() + text.size(), value, false);
    } catch (const std::exception&) {
        value = Json::Value();
        return false;
    }
}

} // namespace JsonReply
