// Problems the user must be told about, produced below the window layer and
// shown by whichever window started the operation.
#pragma once

#include <string>
#include <vector>

namespace store {

struct Message {
    enum class Kind { information, warning, error };
    Kind kind = Kind::error;
    std::string title;
    std::string text;
};

using Messages = std::vector<Message>;

inline Message error_message(std::string text) {
    return Message{Message::Kind::error, "错误", std::move(text)};
}

}  // namespace store
