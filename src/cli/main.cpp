// Command-line entry: works on data bank files without any window.
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "calc/formula.h"
#include "calc/formula_json.h"
#include "cli/data_commands.h"
#include "files/files.h"
#include "formats/docx.h"
#include "formats/markup.h"
#include "report/report.h"
#include "store/app_state.h"
#include "store/json_form.h"

namespace {

int usage() {
    std::cerr
        << "usage:\n"
           "  ardavel-cli format INPUT [OUTPUT]   write a JSON file in the data bank's file form\n"
           "  ardavel-cli formula [INPUT|-] [--docx PATH]\n"
           "                                      compute a fertilizer formula from a JSON\n"
           "                                      document (standard input when INPUT is - or\n"
           "                                      missing); exit 0 for a formula, 3 for a stop;\n"
           "                                      --docx writes the formula's report to PATH\n"
           "  ardavel-cli document SOURCE OUT     write a text in the documents' markup\n"
           "                                      (data/docs) as a .docx document\n"
           "  ardavel-cli import FILE             print the soil records read from an .xlsx,\n"
           "                                      .xls, .csv or .txt file as JSON; exit 0 when\n"
           "                                      records were read, 4 (and the reason on\n"
           "                                      standard error) when none\n"
           "  ardavel-cli export BANK_FILE OUT.xlsx\n"
           "                                      write the soil records of a data bank file\n"
           "                                      as the export workbook (the bank file is\n"
           "                                      not changed)\n";
    return 2;
}

int format_command(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return usage();
    auto bytes = files::read_file(args[0]);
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
    std::string err = files::write_file_atomic(args[1], text);
    if (!err.empty()) {
        std::cerr << "cannot write " << args[1] << ": " << err << "\n";
        return 1;
    }
    return 0;
}

// The document: {"data_bank": {...}} or {"data_bank_file": "path"}, and
// {"input": {...}} with the window's input. With "--docx PATH" the report of
// a completed formula is written to PATH.
int formula_command(const std::vector<std::string>& all_args) {
    std::vector<std::string> args;
    std::optional<std::string> docx_path;
    for (size_t i = 0; i < all_args.size(); ++i) {
        if (all_args[i] == "--docx") {
            if (i + 1 >= all_args.size() || docx_path) return usage();
            docx_path = all_args[++i];
        } else {
            args.push_back(all_args[i]);
        }
    }
    if (args.size() > 1) return usage();
    std::string name = args.empty() ? "-" : args[0];
    std::optional<std::string> bytes;
    if (name == "-")
        bytes = std::string(std::istreambuf_iterator<char>(std::cin), {});
    else
        bytes = files::read_file(name);
    if (!bytes) {
        std::cerr << "cannot read " << name << "\n";
        return 1;
    }
    auto document = store::parse_json(*bytes);
    if (!document || !document->is_object()) {
        std::cerr << name << " is not a JSON object\n";
        return 1;
    }

    calc::Json bank;
    if (auto it = document->find("data_bank"); it != document->end()) {
        bank = std::move(*it);
    } else if (auto file = document->find("data_bank_file");
               file != document->end() && file->is_string()) {
        auto bank_bytes = files::read_file(file->get<std::string>());
        if (!bank_bytes) {
            std::cerr << "cannot read " << file->get<std::string>() << "\n";
            return 1;
        }
        auto parsed = store::parse_json(*bank_bytes);
        if (!parsed) {
            std::cerr << file->get<std::string>() << " is not valid JSON\n";
            return 1;
        }
        bank = std::move(*parsed);
    } else {
        std::cerr << "the document needs \"data_bank\" or \"data_bank_file\"\n";
        return 1;
    }
    if (!bank.is_object()) {
        std::cerr << "the data bank must be a JSON object\n";
        return 1;
    }

    auto it = document->find("input");
    auto input =
        calc::formula_input_from_json(it != document->end() ? *it : calc::Json::object(), bank);
    if (auto* error = std::get_if<std::string>(&input)) {
        std::cerr << *error << "\n";
        return 1;
    }
    const calc::FormulaInput& in = std::get<calc::FormulaInput>(input);
    calc::FormulaOutcome outcome = calc::施肥配方(in, bank);
    calc::Json out = calc::outcome_to_json(outcome);
    out["boxes"] = calc::boxes_to_json(in.boxes);
    std::cout << out.dump(2) << "\n";
    if (outcome.stopped()) return 3;

    if (docx_path) {
        // The report's soil chart is drawn by Qt, whose text needs a
        // QGuiApplication: on the offscreen platform unless one is set.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        int qt_argc = 1;
        std::string program = "ardavel-cli";
        char* qt_argv[] = {program.data(), nullptr};
        QGuiApplication gui(qt_argc, qt_argv);
        store::AppState names;  // the program's name and version
        report::ReportInput report = report::report_input(outcome.result());
        report::ReportStamp stamp{names.current_crop + "Ardavel", names.version_number,
                                  report::中文时间()};
        std::string err = report::write_report(*docx_path, report, stamp);
        if (!err.empty()) {
            std::cerr << "cannot write " << *docx_path << ": " << err << "\n";
            return 1;
        }
    }
    return 0;
}

int document_command(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    auto source = files::read_file(args[0]);
    if (!source) {
        std::cerr << "cannot read " << args[0] << "\n";
        return 1;
    }
    formats::docx::Document document = formats::markup::parse(*source);
    document.creator = store::AppState{}.current_crop + "Ardavel";
    std::string err;
    try {
        err = files::write_file_atomic(args[1], formats::docx::package(document));
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!err.empty()) {
        std::cerr << "cannot write " << args[1] << ": " << err << "\n";
        return 1;
    }
    return 0;
}

int run(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "format") return format_command(args);
    if (command == "formula") return formula_command(args);
    if (command == "document") return document_command(args);
    if (command == "import") return args.size() == 1 ? cli::import_command(args) : usage();
    if (command == "export") return args.size() == 2 ? cli::export_command(args) : usage();
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
