// Totals for ordering: how much of each fertilizer the plots of a run take
// together, in tonnes, by the areas their soil records give. A plot whose
// record has no area is counted and named, never taken as a plot of 0 mu.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/json.h"

namespace report {

// The area of a soil record in mu: its "面积", a number or the text of one,
// above 0 and finite; none otherwise (no area, a blank, a text, 0).
std::optional<double> record_area(const calc::Json& record);

// The same of a batch's input object: of its soil record ("soil").
std::optional<double> input_area(const calc::Json& object);

// A fertilizer a plot takes, per mu.
struct PerMu {
    std::string name;
    double amount = 0;      // kg per mu, or litres
    bool litres = false;    // a liquid, measured in litres
    bool compound = false;  // a regional grade, beside the straight top-ups
};

// A fertilizer of a group of plots: the plots with an area that take it,
// their area, and the amount over them.
struct TotalLine {
    std::string name;
    bool litres = false;
    bool compound = false;
    std::size_t plots = 0;
    double area = 0;                                // mu
    double total = 0;                               // kg, or litres
    double tonnes() const { return total / 1000; }  // or kilolitres
    const char* unit() const { return litres ? "千升" : "吨"; }
};

// A group of plots (a grade, a township, the whole run).
struct GroupTotal {
    std::string county;  // of a township, to tell apart townships of one name
    std::string name;
    std::size_t plots = 0;  // with an area
    double area = 0;
    std::vector<TotalLine> lines;  // in the order the fertilizers first come
};

// The totals of a run, by group and over all; the groups in the order they
// first come.
class Totals {
  public:
    // A plot of `area` mu that takes `amounts`, in `group` (of `county`).
    void add(const std::string& county, const std::string& group, double area,
             const std::vector<PerMu>& amounts);
    // A plot that takes fertilizer but has no area; `name` names it.
    void add_without_area(std::string name);

    const std::vector<GroupTotal>& groups() const { return groups_; }
    const GroupTotal& total() const { return total_; }
    const std::vector<std::string>& without_area() const { return without_area_; }
    // Some plot had an area: totals are worth showing.
    bool any() const { return total_.plots > 0; }

    // The group's name as tables show it: with its county when another group
    // of another county has the same name.
    std::string label(const GroupTotal& group) const;

  private:
    std::vector<GroupTotal> groups_;
    GroupTotal total_;
    std::vector<std::string> without_area_;
};

// "12个地块没有面积，未计入总量"
std::string without_area_text(std::size_t plots);

// The sheet "用肥总量" of a workbook: for each part (its groups named by
// `kind`: "配方", "乡") a row per group and fertilizer with its plots, area
// and tonnes (kilolitres in a column of their own, when a liquid is
// there), then the run's total ("合计") by fertilizer, then the plots
// without an area, named, under without_area_text. A list of rows; the
// plots without an area are those of the first part.
inline constexpr const char* kTotalsSheet = "用肥总量";
struct TotalsPart {
    const char* kind;
    const Totals* totals;
};
calc::Json totals_sheet(const std::vector<TotalsPart>& parts);

// Tonnes as the documents show them: to the kilogram, without trailing
// zeros ("12.5", "0.004", "3").
std::string tonnes_text(double tonnes);
// An area in mu to two decimals, the same way ("1250", "36.25").
std::string area_text(double mu);

}  // namespace report
