#include "cli/plot_lines.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "store/json_form.h"

namespace cli {

namespace fs = std::filesystem;

std::optional<int> whole_number(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

std::FILE* open_input(const std::string& input) {
    if (input == "-") return stdin;
    std::FILE* in = std::fopen(input.c_str(), "rb");
    if (!in) std::cerr << "cannot read " << input << "\n";
    return in;
}

std::optional<calc::Json> read_bank(const std::string& path) {
    std::error_code error;
    auto bank = store::read_json_file(path, error);
    if (error) {
        std::cerr << "cannot read " << path << "\n";
        return std::nullopt;
    }
    if (!bank || !bank->is_object()) {
        std::cerr << path << " is not a JSON object\n";
        return std::nullopt;
    }
    return bank;
}

// Makes the folder with its parents; tells why when it cannot.
bool make_folder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        std::cerr << "cannot make the folder " << folder << ": "
                  << (ec ? ec.message() : std::string("it is not a folder")) << "\n";
        return false;
    }
    return true;
}

}  // namespace cli
