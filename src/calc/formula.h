// The fertilizer formula (施肥配方) of the two buttons "精准配方" (precise: one
// fertilizer per major nutrient) and "快捷配方" (quick: the compound
// "硫酸钾复合肥" for N, P and K). It balances, nutrient by nutrient, the crop's
// requirement for the target yield against the soil's supply and against what
// the chosen fertilizers bring besides their own nutrient, and states each
// fertilizer's amount as a row of the formula table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calc/boxes.h"
#include "calc/cost.h"
#include "calc/json.h"
#include "calc/plot_history.h"
#include "calc/soil_status.h"
#include "calc/three_methods.h"

namespace calc {

// The soil values as the window's fields give them (获取土壤化验值): numbers
// already made positive, a field without a number read as 0.
struct SoilValues {
    std::string 地点;  // the seven location levels joined
    double 有效氮 = 0, 有效磷 = 0, 有效钾 = 0, 有效钙 = 0, 有效镁 = 0, 有效硫 = 0, 有效硼 = 0,
           有效钼 = 0, 有效铁 = 0, 有效锌 = 0, 有效铜 = 0, 有效锰 = 0, 有效氯 = 0, 有效钴 = 0,
           有效硅 = 0, 有机质 = 0;
    // No value when the pH field holds no number: the formula then takes 6.0
    // and the field is set to 6.0.
    std::optional<double> pH;
    // The nutrient fields of the crop's window that hold no number (empty, or
    // a text that is not a number), read as 0: their names in window order
    // (soil_value_names).
    std::vector<std::string> 空值;
};

// Everything the formula reads from the main window.
struct FormulaInput {
    int button_index = 0;  // 0 precise, 1 quick
    std::string 作物 = "花生";
    std::string 目标产量;  // text of the target-yield field, kg per mu
    std::string 行穴距 = "0.4,0.12";
    std::string 肥料形态 = "固态肥";
    std::string 有机质;             // text of the organic-matter field, read as it stands
    bool 肥料人工选择标记 = false;  // the user has chosen a fertilizer by hand
    Boxes boxes;                    // the thirteen fertilizer boxes
    SoilValues soil;
};

// A formula that cannot be completed: the warning to show, and the field
// that gets the keyboard focus (a field name of the main window, or empty).
struct FormulaStop {
    std::string title;
    std::string text;
    std::string focus;
};

// What the formula changes in the window. The changes apply whether the
// formula completes or stops: they are made on the way, before any stop.
struct WindowChanges {
    // New name and content text of a box: the replacements of phosphorus-
    // bearing calcium and magnesium fertilizers and of compound N, P or K
    // fertilizers, and the compound in the N, P and K boxes of the quick
    // formula. The choices of a box never change.
    struct BoxShow {
        std::string name;
        std::string content;
        bool operator==(const BoxShow&) const = default;
    };
    std::array<std::optional<BoxShow>, kBoxCount> boxes;
    bool pH_set_to_6 = false;  // the pH field held no number and now shows 6.0
};

using TableRow = std::array<std::string, 2>;  // fertilizer type, dosage text

struct FormulaResult {
    std::vector<TableRow> 肥料配方;  // the header "肥料类型", "肥料品种、有效成分及用量" first
    std::string 注意事项;  // the advice text
    std::string 施肥方法;  // the technique text
    std::string 地点;
    double 目标产量 = 0;  // kg per mu
    int button_index = 0;
    std::string 作物;
    double pure_B = 0, pure_Fe = 0;  // net boron and iron needs the advice used
    double pH = 6.0;                 // the soil pH the formula took
    std::string 肥料形态;            // "固态肥" or "液态肥"
    // The organic manure the table recommends, kg per mu; none when the soil
    // has enough organic matter.
    std::optional<double> 有机肥每亩;
    // The table's fertilizer rows as values (the organic manure left out),
    // with their prices, and what they cost.
    std::vector<Applied> 施用肥料;
    FormulaCost 肥料成本;
    // The soil values against the crop's critical values, for the soil chart.
    SoilStatus 土壤状况;
    // What the report and the card say of the soil values: the blank major
    // nutrients taken as 0, the untested ones without an amount, the values
    // outside their usual range.
    SoilNotes 化验说明;
    // The default technique text was stored in the data bank (without
    // raising the data-changed flag).
    bool technique_added = false;
    // A completed formula sets the manual-choice flag back to 0.
    bool reset_manual_choice = true;
    // The plot's tests in the data bank, when it has been tested more than
    // once: set by whoever knows the record's position.
    std::optional<PlotTests> 历次化验;
    // The three recommendation methods side by side, when the data bank
    // holds the crop's field-trial calibration ("肥料效应").
    std::optional<ThreeMethods> 三种方法;
};

struct FormulaOutcome {
    std::variant<FormulaStop, FormulaResult> outcome;
    WindowChanges window;

    bool stopped() const { return std::holds_alternative<FormulaStop>(outcome); }
    const FormulaStop& stop() const { return std::get<FormulaStop>(outcome); }
    const FormulaResult& result() const { return std::get<FormulaResult>(outcome); }
};

// Runs the formula for the window's state on the data bank. The data bank is
// changed only by the lookup of the technique text, which may store the
// default text (reported in the result).
FormulaOutcome 施肥配方(const FormulaInput& input, Json& bank);

class FormulaData;  // calc/formula_data.h

// The same on the data bank's data read once (FormulaData for the input's crop
// and form) and reused by many formulas; `bank` is only the data bank the
// technique lookup may store the default text in. Data of another crop or
// form is read afresh from `bank`.
FormulaOutcome 施肥配方(const FormulaInput& input, const FormulaData& data, Json& bank);

}  // namespace calc
