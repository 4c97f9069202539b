// What a formula reads of the data bank, read once for a crop and a form
// into plain values: the catalogue of the form with each fertilizer's
// content text read as the formula reads it, the crop's needs, coefficients,
// critical values, calibration and technique text. Whoever runs many
// formulas on one data bank (a batch, the regional grades) resolves it once
// and passes it to every formula of that crop and form.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/content_text.h"
#include "calc/json.h"
#include "calc/requirement.h"
#include "calc/soil_status.h"

namespace calc {

// The compound of the quick formula, from "百分比(%)".
inline constexpr const char* kCompound = "硫酸钾复合肥";

// One fertilizer of a catalogue as the formula looks it up.
struct ResolvedFertilizer {
    std::string name;
    bool has_map = false;         // its "养分" is an object
    std::string names;            // the names of that map joined, for the tests of "P" and "Ca"
    std::size_t size = 0;         // how many names the map has
    std::string text;             // its content text (肥料养分_text_get)
    std::optional<double> price;  // fertilizer_price
};

// A content text read once: as the formula reads it for the form, its
// fifteen contents, and its N, P₂O₅ and K₂O in percent (major_percent).
struct ParsedContent {
    ContentMap map;
    Contents15 contents;
    std::array<double, 3> major{};
};

// The catalogue of one content type, in catalogue order, found by name.
class ResolvedCatalogue {
  public:
    ResolvedCatalogue() = default;
    ResolvedCatalogue(const Json& bank, const std::string& 养分含量类型);

    const std::string& type() const { return type_; }
    // The fertilizer named exactly `name`, or nullptr.
    const ResolvedFertilizer* find(const std::string& name) const;
    const std::vector<ResolvedFertilizer>& fertilizers() const { return fertilizers_; }

  private:
    std::string type_;
    std::vector<ResolvedFertilizer> fertilizers_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The coefficients of the crop for the form. The soil supply of N, P₂O₅
// and K₂O uses the nutrient's own correction coefficient (氮校正系数,
// 磷校正系数, 钾校正系数) when the map holds a number there, else 校正系数.
struct Coefficients {
    double 耕层厚度, 土壤容重, 根瘤菌供氮比, 校正系数, 钙肥利用率, 氮肥利用率, 磷肥利用率,
        钾肥利用率;
    double 氮校正系数, 磷校正系数, 钾校正系数;
};

class FormulaData {
  public:
    // Reads the data bank for formulas of `作物` in the form `肥料形态`. With
    // `read_contents` every content text of the catalogue is read too, for
    // many formulas; a single formula reads those it meets.
    FormulaData(const Json& bank, const std::string& 作物, const std::string& 肥料形态,
                bool read_contents = true);

    const std::string& crop() const { return 作物_; }
    const std::string& form() const { return 肥料形态_; }
    bool solid() const { return solid_; }
    const ResolvedCatalogue& catalogue() const { return catalogue_; }

    // The crop's needs per 100 kg of harvest (养分需要量 for 100 kg/ha), none
    // when the data bank holds no needs for the crop.
    const std::optional<std::array<double, 15>>& needs_per_100kg() const { return needs_; }
    // The needs for a target yield, as 养分需要量 gives them.
    std::optional<std::array<double, 15>> needs(double 目标产量) const;
    // The coefficients, or the stop's text and focus when they cannot be read.
    const std::optional<Coefficients>& coefficients() const { return coefficients_; }
    const std::string& coefficient_problem() const { return coefficient_problem_; }
    const std::string& coefficient_focus() const { return coefficient_focus_; }

    const 降碱剂& agent() const { return agent_; }
    // The agent's price per kg: in the form's catalogue, else in "百分比(%)".
    const std::optional<double>& agent_price() const { return agent_price_; }
    // The compound of the quick formula in "百分比(%)", with its content text.
    bool has_compound() const { return has_compound_; }
    const std::string& compound_text() const { return compound_text_; }

    const CriticalValues& criticals() const { return criticals_; }
    // The crop's field-trial calibration object, when the data bank has one.
    const Json* calibration() const { return calibration_ ? &*calibration_ : nullptr; }
    // The technique text when looking it up leaves the data bank as it is;
    // otherwise the formula looks it up in the data bank, which stores the
    // default text.
    const std::optional<std::string>& technique() const { return technique_; }

    // The content text read for the form: from those read when resolving
    // (every content text of the catalogue, with read_contents), else nullptr.
    const ParsedContent* parsed(const std::string& text) const;
    ParsedContent parse(std::string_view text) const;

  private:
    std::string 作物_, 肥料形态_;
    bool solid_ = true;
    ResolvedCatalogue catalogue_;
    std::optional<std::array<double, 15>> needs_;
    std::optional<Coefficients> coefficients_;
    std::string coefficient_problem_, coefficient_focus_;
    降碱剂 agent_;
    std::optional<double> agent_price_;
    bool has_compound_ = false;
    std::string compound_text_;
    CriticalValues criticals_;
    std::optional<Json> calibration_;
    std::optional<std::string> technique_;
    std::unordered_map<std::string, ParsedContent> parsed_;
};

}  // namespace calc
