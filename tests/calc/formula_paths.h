// Formulas along every path through the formula, for the tests that compare
// them: data bank variants, the inputs of each, and everything an outcome
// gives as one comparable JSON value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "seed_input.h"

namespace calc_test {

// Everything a formula gives, as comparable values.
inline Json everything(const calc::FormulaOutcome& outcome) {
    Json out = calc::outcome_to_json(outcome);
    if (outcome.stopped()) return out;
    const calc::FormulaResult& r = outcome.result();
    Json& more = out["more"];
    more["pH"] = r.pH;
    more["有机肥每亩"] = r.有机肥每亩 ? Json(*r.有机肥每亩) : Json();
    for (const calc::Applied& a : r.施用肥料)
        more["施用肥料"].push_back({a.type, a.name, a.content, a.per_hectare, a.litres,
                                    a.price ? Json(*a.price) : Json()});
    for (const calc::NutrientBar& bar : r.土壤状况.bars)
        more["土壤状况"].push_back({bar.label, bar.unit, bar.value, bar.critical});
    more["土壤状况"].push_back(r.土壤状况.summary());
    more["unpriced"] = r.肥料成本.unpriced;
    if (r.三种方法) {
        more["三种方法"] = {r.三种方法->trials, r.三种方法->date};
        for (const calc::MethodLine& line : r.三种方法->lines)
            more["三种方法"].push_back(
                {line.nutrient, line.balance, line.soil ? Json(*line.soil) : Json(),
                 line.grade ? Json(*line.grade) : Json(),
                 line.abundance ? Json(*line.abundance) : Json(), line.abundance_note,
                 line.response ? Json(*line.response) : Json()});
    }
    return out;
}

// Inputs that take every path: each seed record (pH 5.2 to 8.7, so with and
// without the agent) for both buttons, and records changed to stop or to
// replace fertilizers, with typed content texts the catalogue lacks.
inline std::vector<calc::FormulaInput> inputs(Json& bank, const char* form) {
    std::vector<calc::FormulaInput> out;
    for (size_t record = 0; record < 12; ++record)
        for (int button : {0, 1}) out.push_back(seed_input(bank, record, button, form));
    calc::FormulaInput in = seed_input(bank, 0, 0, form);
    in.soil.有效磷 = 200;  // the soil covers phosphorus: boxes are replaced
    out.push_back(in);
    in.boxes[calc::index(calc::Box::钙肥)].name = "钙镁磷肥";
    in.boxes[calc::index(calc::Box::镁肥)].name = "钙镁磷肥";
    out.push_back(in);
    in = seed_input(bank, 3, 0, form);
    in.boxes[calc::index(calc::Box::氮肥)].content = "N：20；P2O5：10，K2O:10";
    in.boxes[calc::index(calc::Box::硼肥)].content = "B:x";
    out.push_back(in);
    in.boxes[calc::index(calc::Box::锌肥)].content = "Fe:3";
    out.push_back(in);
    in = seed_input(bank, 5, 0, form);
    in.soil.pH = 9.5;
    in.boxes[calc::index(calc::Box::特种肥料)] = {"硫酸钴,硅肥", "Co:21.0", {}};
    out.push_back(in);
    in.作物 = "大豆";  // another crop than the data's: read afresh
    out.push_back(in);
    in = seed_input(bank, 1, 0, form);
    in.boxes[calc::index(calc::Box::钙肥)].name = "没有的钙肥";
    out.push_back(in);
    return out;
}

struct Variant {
    const char* what;
    std::function<void(Json&)> change;
};

// The seed data bank and changes of it that take the other paths.
inline std::vector<Variant> variants() {
    return {
        {"seed", [](Json&) {}},
        {"no technique texts: the first formula stores the default",
         [](Json& b) { b.erase("施肥技术"); }},
        {"a technique text that is no text", [](Json& b) { b["施肥技术"]["花生"]["固态肥"] = 3; }},
        {"the agent as 磷酸尿, its P no number",
         [](Json& b) {
             Json& c = b["肥料养分"]["百分比(%)"];
             c.erase("磷酸脲");
             c["磷酸尿"] = {{"养分", {{"N", 17}, {"P₂O₅", "x"}}}};
         }},
        {"no agent, no compound",
         [](Json& b) {
             for (auto& [type, c] : b["肥料养分"].items()) {
                 c.erase("磷酸脲");
                 c.erase("硫酸钾复合肥");
             }
         }},
        {"a choice without contents, prices left out",
         [](Json& b) {
             Json& c = b["肥料养分"]["百分比(%)"];
             c["生石灰"].erase("养分");
             for (auto& [name, entry] : c.items())
                 if (name.size() % 2) entry.erase("价格");
         }},
        {"own correction coefficients, a rate of 0 for liquids",
         [](Json& b) {
             b["作物养分"]["花生"]["固态肥"]["磷校正系数"] = 0.3;
             b["作物养分"]["花生"]["液态肥"]["钾肥利用率"] = 0;
         }},
        {"no coefficients of the form", [](Json& b) { b["作物养分"]["花生"].erase("固态肥"); }},
        {"no needs", [](Json& b) { b["作物养分"]["花生"] = Json::object(); }},
        {"no critical values, a calibration",
         [](Json& b) {
             b.erase("临界养分");
             b["肥料效应"]["花生"] = {
                 {"试验数", 4}, {"日期", "2024-10-08"}, {"N", {{"效应函数经济施肥量", 11.75}}}};
         }},
        {"the agent priced only in 百分比(%)",
         [](Json& b) { b["肥料养分"]["克/升"]["磷酸脲"].erase("价格"); }},
        {"no catalogue", [](Json& b) { b.erase("肥料养分"); }},
    };
}

// FNV-1a of a text, as 16 hexadecimal digits.
inline std::string digest(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    static const char* hex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = hex[h & 15];
    return out;
}

}  // namespace calc_test
