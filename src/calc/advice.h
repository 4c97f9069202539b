// The end of a formula: the advice text, the organic-manure recommendation,
// the formula table and the fertilization technique text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/formula.h"
#include "calc/json.h"

namespace calc {

// The advice text for a crop: where the amounts apply, chlorine sensitivity,
// a saline-alkali paragraph above pH 8.5, and boron and iron sentences when
// the net boron or iron need is above 0.
std::string 注意事项(const std::string& 作物, double pH, double pure_B, double pure_Fe);

// The organic-manure recommendation for the text of the organic-matter field
// (g/kg); the empty text (no row) above 30.
std::string 有机肥推荐(std::string_view 有机质);
// The same recommendation in kg per mu: 3000 up to 10 g/kg, 2000 up to 20,
// 1000 up to 30 and for a text without a number; none above 30.
std::optional<double> 有机肥每亩用量(std::string_view 有机质);

// The crop is named among the chlorine-sensitive crops of the advice.
bool 氯敏感(const std::string& 作物);

// The row texts of one formula, each empty when there is nothing to apply.
struct RowTexts {
    std::string 有机肥, 需复合肥, 需氮肥, 需磷肥, 需钾肥, 需钙肥, 需磷酸脲, 需镁肥, 需硫肥, 需硼肥,
        需钼肥, 需铁肥, 需锌肥, 需铜肥, 需锰肥, 需钴肥, 需硅肥;
};

// The formula table: the header, then one row per non-empty text in a fixed
// order (有机肥, 复合肥, 氮肥, 磷肥, 钾肥, 钙肥, 降碱剂, 镁肥, 硫肥, 硼肥, 钼肥,
// 铁肥, 锌肥, 铜肥, 锰肥, 钴肥, 硅肥).
std::vector<TableRow> 肥料配方表(const RowTexts& rows);

struct 施肥技术 {
    std::string text;
    bool added = false;  // the default text was stored in the data bank
};

inline constexpr const char* kDefaultTechnique = "请按常规高产栽培技术施肥。";

// The technique text of a crop and form. A missing text is stored as
// "请按常规高产栽培技术施肥。" (with "施肥技术" and the crop's object when
// missing), which does not raise the data-changed flag. A crop holding a text
// in place of its object is left alone and gets the default text.
施肥技术 获取施肥技术(Json& bank, const std::string& 作物, const std::string& 肥料形态);

}  // namespace calc
