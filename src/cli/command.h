// A command of ardavel-cli: its name, its arguments as the usage shows them,
// what it does, and the function that runs it. main.cpp lists every command
// in one table; a command kept in a file of its own declares its Command
// there ("extern const Command batch;") and adds one line to that table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Exit status for wrong arguments; the usage then goes to standard error.
inline constexpr int kWrongArguments = 2;

struct Command {
    std::string_view name;
    // The arguments after the name, as in "INPUT [OUTPUT]".
    std::string_view arguments;
    // What the command does: lines of at most 72 characters, each ending
    // in "\n"; the usage indents them.
    std::string_view help;
    // How many arguments it takes; a count outside is wrong arguments.
    std::size_t min_arguments;
    std::size_t max_arguments;
    // Runs the command on the arguments after its name (never "--help" or
    // "-h": those are answered before) and returns the exit status, or
    // kWrongArguments when the arguments do not fit.
    int (*run)(const std::vector<std::string>& arguments);
};

}  // namespace cli
