// Application states holding a few soil records, for the record tests.
#pragma once

#include <string>

#include "calc/json.h"
#include "store/app_state.h"

namespace records_test {

// `count` soil records, record i (from 0) with the plot "p{i+1}"; no critical
// values unless `critical` is given for the current crop "花生".
inline store::AppState state_with(int count, const calc::Json& critical = nullptr) {
    store::AppState state;
    state.para_name = store::soil_record_fields();
    calc::Json list = calc::Json::array();
    for (int i = 0; i < count; ++i) {
        calc::Json record = calc::Json::object();
        for (const auto& field : state.para_name) record[field] = "";
        record["地块"] = "p" + std::to_string(i + 1);
        list.push_back(record);
    }
    state.data_bank_施肥["土壤养分"] = list;
    if (!critical.is_null()) state.data_bank_施肥["临界养分"]["花生"] = critical;
    return state;
}

inline calc::Json& record(store::AppState& state, size_t index) {
    return state.data_bank_施肥["土壤养分"][index];
}

}  // namespace records_test
