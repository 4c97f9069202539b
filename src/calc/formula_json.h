// The formula as JSON, for the command line: a document holding the window's
// input is read into a FormulaInput, and the outcome is written back as JSON.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "calc/catalogue.h"
#include "calc/formula.h"
#include "calc/json.h"

namespace calc {

// The text a main-window field shows for a stored soil-record value: a real
// in its shortest form, an integer as digits, a text unchanged, nothing for
// anything else.
std::string field_text(const Json& value);

// The soil values of a soil record as the main window shows and reads them:
// the seven location levels joined; each element value made positive, 0 when
// it is not a number (and for the element the crop's window lacks: silicon
// for peanut and soybean, cobalt for every other crop); the pH when it is a
// number, made positive. A nutrient stored as 0 shows as an empty field and
// counts among the blank values (SoilValues::空值), as in the window.
SoilValues soil_values_of_record(const Json& record, const std::string& 作物);

// The same from the texts the window's fields hold: `地点` the location
// levels joined; `texts` the sixteen soil value fields in window order (氮,
// 磷, 钾, 钙, 镁, 硫, 硼, 钼, 铁, 锌, 铜, 锰, 氯, then 钴 for peanut and soybean
// or 硅 for every other crop, 有机质, pH). A nutrient field whose text is
// not a number is named in SoilValues::空值.
SoilValues soil_values_of_texts(std::string 地点, const std::array<std::string, 16>& texts,
                                const std::string& 作物);

// The names of the crop's fourteen nutrient fields in window order, as the
// blank-values line names them: the window's labels without their units,
// "有效态" written "有效" ("水解性氮" … "氯离子", then "有效钴" for peanut and
// soybean or "有效硅").
std::array<const char*, 14> soil_value_names(const std::string& 作物);

// Reads the "input" object of a command-line document (keys in README):
// soil values from "soil" or from the soil record at "record"; fertilizer
// boxes from "boxes", any box left out as the automatic choice 肥料选择 makes
// it for the soil's pH. Gives a text saying what is wrong when the input
// cannot be used. `bank` may be completed by the automatic choice, which then
// sets `*bank_completed` (when given). With `sorted` (the catalogues of this
// data bank sorted so far, kept from one input to the next) each catalogue is
// sorted only once.
std::variant<FormulaInput, std::string> formula_input_from_json(const Json& input, Json& bank,
                                                                bool* bank_completed = nullptr,
                                                                SortedCatalogues* sorted = nullptr);

// The position an input gives in "record" when it gives no "soil" record
// itself: the soil record the formula is made of.
std::optional<std::size_t> record_position(const Json& input);

// The boxes as JSON: box name -> {"name", "content", "choices"}.
Json boxes_to_json(const Boxes& boxes);

// The cost of a formula as JSON: {"肥料": [{"肥料类型", "肥料", "单价",
// "单位", "每亩", "每公顷"}…], "无价格": [names], "每亩合计", "每公顷合计"}.
Json cost_to_json(const FormulaCost& cost);

// The outcome as JSON: {"stop": {title, text, focus}} or {"result": {…}},
// with "window" (the changes to show) in both. A result holds its cost under
// "肥料成本", the names of the blank major nutrients taken as 0 under "空值",
// those of the untested nutrients without an amount under "未化验" and the
// values outside their usual range under "超出范围".
Json outcome_to_json(const FormulaOutcome& outcome);

}  // namespace calc
