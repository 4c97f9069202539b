// Small readers of the data bank that never throw: a value of the wrong kind
// counts as missing.
#pragma once

#include <optional>
#include <string>

#include "calc/json.h"

namespace calc {

// The member `key` of an object, or nullptr when `value` is not an object or
// has no such member.
inline const Json* member(const Json& value, const std::string& key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

inline Json* member(Json& value, const std::string& key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// A JSON number (integer or real) as a double; no value for anything else.
inline std::optional<double> number_of(const Json* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// The object under `key`, made as an empty object when `parent` lacks it
// (`made` is then set). nullptr when `parent` is not an object or the key
// holds something other than an object, which is left as it is.
inline Json* object_member(Json& parent, const std::string& key, bool& made) {
    if (!parent.is_object()) return nullptr;
    auto it = parent.find(key);
    if (it == parent.end()) {
        made = true;
        return &(parent[key] = Json::object());
    }
    return it->is_object() ? &*it : nullptr;
}

}  // namespace calc
