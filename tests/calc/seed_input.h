// The shipped seed data bank, and the window's formula input for one of its
// records as the window would read it after showing the record.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "calc/catalogue.h"
#include "calc/content_text.h"
#include "calc/formula.h"
#include "calc/formula_json.h"
#include "calc/numbers.h"

namespace calc_test {

using calc::Json;

inline Json seed_bank() {
    const char* root = std::getenv("ARDAVEL_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/data/data_bank_施肥(begin).txt");
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
}

// The window after showing record `index`: soil values read from its fields,
// boxes as the automatic choice leaves them for the pH field's value.
inline calc::FormulaInput seed_input(Json& bank, size_t index, int button,
                                     const char* form = "固态肥") {
    const Json& record = bank["土壤养分"][index];
    calc::FormulaInput in;
    in.button_index = button;
    in.目标产量 = "450";
    in.肥料形态 = form;
    in.soil = calc::soil_values_of_record(record, "花生");
    in.有机质 = calc::field_text(record["有机质"]);
    double pH = calc::parse_real(calc::field_text(record["pH"])).value_or(6.0);
    in.boxes = calc::肥料选择(bank, calc::catalogue_of_form(form), pH, "花生", {}, {}).boxes;
    return in;
}

}  // namespace calc_test
