// The shipped seed data bank, for tests that work on realistic data.
#pragma once

#include "calc/json.h"
#include "files/files.h"
#include "store/json_form.h"
#include "support/temp_dir.h"

namespace testing_support {

inline calc::Json seed_bank() {
    auto text = files::read_file(source_dir() / "data/data_bank_施肥(begin).txt");
    return store::parse_json(text.value_or("{}")).value_or(calc::Json::object());
}

}  // namespace testing_support
