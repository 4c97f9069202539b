// The plain calculations under the formula: a crop's requirement, the soil's
// supply, planting holes per area, the dosage text of one table row and the
// pH-lowering agent phosphate urea.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/json.h"

namespace calc {

// Positions of the fifteen requirements that 养分需要量 returns, named after
// the formula's working values pure_N … pure_Si.
enum Need { nN, nP, nK, nCa, nS, nMg, nB, nFe, nZn, nMn, nCu, nMo, nCl, nCo, nSi };

// Kilograms per hectare of each nutrient that `作物` takes up for a target
// yield in kg per mu: hectare yield / 100 × the crop's need per 100 kg,
// rounded to 3 decimals; a need of 0 (or a missing one) gives 0. No value
// when the data bank holds no needs for the crop.
std::optional<std::array<double, 15>> 养分需要量(const Json& bank, const std::string& 作物 = "花生",
                                                 double 目标产量 = 500);

// Supply of the soil in kg per hectare.
double 土壤供肥(double 土壤有效养分含量, double 耕作层质量系数, double 校正系数);

struct 穴数 {
    long long 亩穴数 = 0;
    long long 公顷穴数 = 0;
    double 行距 = 0.4;  // metres
    double 穴距 = 0.12;
    // The text gave fewer than two numbers: the spacing is the default.
    bool 默认 = false;
};

// Planting holes per mu and per hectare from the spacing text. The first two
// numbers found (digits with an optional "." and more digits) give the row
// spacing (the larger) and the hole spacing, in metres; with fewer than two
// numbers the spacing is 0.4 by 0.12. No value when a spacing is 0, or so
// small that the holes cannot be counted.
std::optional<穴数> 单位面积穴数(std::string_view 行穴距);

// What the window says of a spacing text from which fewer than two numbers
// are read: "未读出行距和穴距，按0.4米、0.12米计算"; empty otherwise.
std::string spacing_note(std::string_view 行穴距);

// The text of a formula table row: name, content text and the amount per
// hectare, mu, metre of row and planting hole, in kg and g for a solid form,
// litres and millilitres for a liquid one. Per metre of row is kg per
// hectare × row spacing (m) / 10 grams (millilitres). The per-hole part is
// left out when it rounds to 0 or there are no holes. The empty text for an
// amount <= 0.
std::string 需肥量(const std::string& 肥料名, const std::string& 肥料有效成分, double 公顷需肥量,
                   std::string_view 肥料形态 = "固态肥", long long 公顷穴数 = 150000,
                   double 行距 = 0.4);

struct 磷酸脲用量 {
    std::string 需磷酸脲;  // row text, empty below pH 8.0
    double P_磷酸脲 = 0;   // P₂O₅ it supplies, kg per hectare
    double N_磷酸脲 = 0;   // N it supplies, kg per hectare
    double 公顷用量 = 0;   // kg per hectare, 0 below pH 8.0

    // Why it cannot be computed from pH 8.0 on: the catalogue holds neither
    // "磷酸脲" nor "磷酸尿", a content marked N or P is not a number (`key`
    // says which), or the pH is too large to give a finite amount.
    enum class Problem { none, missing, not_a_number, too_large };
    Problem problem = Problem::none;
    std::string name;  // the entry that supplied the contents: "磷酸脲" or "磷酸尿"
    std::string key;
};

// Phosphate urea for an alkaline soil: from pH 8.0 on, 5 kg per mu plus 2.5
// kg per pH unit above 8.0, with the nitrogen and phosphorus it carries. The
// agent is "磷酸脲" of `catalogue`, or "磷酸尿" when that is missing; its row
// shows the content text of the catalogue "百分比(%)". Below pH 8.0 nothing
// is applied and the catalogue is not needed.
磷酸脲用量 添加磷酸脲(double pH, const Json& catalogue, const Json& bank);

// The agent of a catalogue as 添加磷酸脲 reads it, all but what depends on
// the pH: read once for many formulas.
struct 降碱剂 {
    磷酸脲用量::Problem problem = 磷酸脲用量::Problem::none;  // missing or not_a_number
    std::string name;     // the entry found: "磷酸脲" or "磷酸尿"
    std::string key;      // the content that is not a number
    double P = 0, N = 0;  // fractions
    std::string text;     // its content text in "百分比(%)"
};
降碱剂 resolve_降碱剂(const Json& catalogue, const Json& bank);
磷酸脲用量 添加磷酸脲(double pH, const 降碱剂& agent);

}  // namespace calc
