#include "cli/data_commands.h"

#include <iostream>

#include "store/files.h"
#include "store/json_form.h"
#include "store/soil_export.h"
#include "store/soil_import.h"

namespace cli {

int import_command(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    store::ImportOutcome outcome = store::read_soil_file(args[0]);
    if (outcome.records.empty()) {
        std::cerr << outcome.reason << "\n";
        return kNoRecords;
    }
    std::cout << outcome.records.dump(2, ' ', false, calc::Json::error_handler_t::replace) << "\n";
    return 0;
}

int export_command(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    auto bytes = store::read_file(args[0]);
    if (!bytes) {
        std::cerr << "cannot read " << args[0] << "\n";
        return 1;
    }
    auto bank = store::parse_json(*bytes);
    if (!bank || !bank->is_object()) {
        std::cerr << args[0] << " is not a JSON object\n";
        return 1;
    }
    calc::Json table = store::export_table(*bank);
    std::string err = store::write_export_workbook(table, args[1]);
    if (!err.empty()) {
        std::cerr << "cannot write " << args[1] << ": " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace cli
