#include "cli/data_commands.h"

#include <iostream>

#include "files/files.h"
#include "formats/xlsx_writer.h"
#include "records/soil_export.h"
#include "records/soil_import.h"
#include "store/json_form.h"

namespace cli {

int import_command(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    records::ImportOutcome outcome = records::read_soil_file(args[0]);
    if (outcome.records.empty()) {
        std::cerr << outcome.reason << "\n";
        return kNoRecords;
    }
    std::cout << outcome.records.dump(2, ' ', false, calc::Json::error_handler_t::replace) << "\n";
    return 0;
}

int export_command(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    auto bytes = files::read_file(args[0]);
    if (!bytes) {
        std::cerr << "cannot read " << args[0] << "\n";
        return 1;
    }
    auto bank = store::parse_json(*bytes);
    if (!bank || !bank->is_object()) {
        std::cerr << args[0] << " is not a JSON object\n";
        return 1;
    }
    calc::Json table = records::export_table(*bank);
    std::string err = formats::write_xlsx(table, args[1]);
    if (!err.empty()) {
        std::cerr << "cannot write " << args[1] << ": " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace cli
