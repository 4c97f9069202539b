#include "formats/table.h"

#include <cstdint>

#include "calc/numbers.h"

namespace formats {

bool is_empty_cell(const Json& cell) {
    switch (cell.type()) {
        case Json::value_t::null:
            return true;
        case Json::value_t::string:
            return cell.get_ref<const std::string&>().empty();
        case Json::value_t::boolean:
            return !cell.get<bool>();
        case Json::value_t::number_integer:
            return cell.get<std::int64_t>() == 0;
        case Json::value_t::number_unsigned:
            return cell.get<std::uint64_t>() == 0;
        case Json::value_t::number_float:
            return cell.get<double>() == 0.0;
        default:
            return false;
    }
}

void read_number(Json& cell) {
    switch (cell.type()) {
        case Json::value_t::boolean:
            cell = cell.get<bool>() ? 1.0 : 0.0;
            return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            cell = cell.get<double>();
            return;
        case Json::value_t::string:
            if (auto value = calc::parse_real(cell.get_ref<const std::string&>())) cell = *value;
            return;
        default:
            return;
    }
}

}  // namespace formats
