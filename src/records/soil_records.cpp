#include "records/soil_records.h"

namespace records {

Json 空白记录(const std::vector<std::string>& para_name) {
    Json record = Json::object();
    for (const auto& field : para_name) record[field] = "";
    return record;
}

}  // namespace records
