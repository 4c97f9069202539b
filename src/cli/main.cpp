// Command-line entry: works on data bank files without any window.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "store/files.h"
#include "store/json_form.h"

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  ardavel-cli format INPUT [OUTPUT]   write a JSON file in the data bank's file form\n";
    return 2;
}

int format_command(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return usage();
    auto bytes = store::read_file(args[0]);
    if (!bytes) {
        std::cerr << "cannot read " << args[0] << "\n";
        return 1;
    }
    auto value = store::parse_json(*bytes);
    if (!value) {
        std::cerr << args[0] << " is not valid JSON\n";
        return 1;
    }
    std::string text = store::to_file_form(*value);
    if (args.size() == 1) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::string err = store::write_file_atomic(args[1], text);
    if (!err.empty()) {
        std::cerr << "cannot write " << args[1] << ": " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "format") return format_command(args);
    return usage();
}
