// Sorting the fertilizer catalogue into one list per nutrient, and the
// automatic choice of fertilizers for a soil pH.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/boxes.h"
#include "calc/json.h"

namespace calc {

struct 肥料列表 {
    std::vector<std::string> 酸性, 碱性;  // acid and alkaline fertilizers
    std::vector<std::string> 氮, 磷, 钾, 钙, 硼, 钼, 铁, 铜, 锌, 锰, 镁, 硫;
};

struct 肥料分类结果 {
    肥料列表 lists;
    // The catalogue was completed in memory ("肥料养分" or the catalogue made,
    // an entry given "酸碱性" "中性" or an empty "养分"). Such completions do
    // not raise the data-changed flag.
    bool bank_completed = false;
};

// Sorts the catalogue `养分含量类型` into the acid and alkaline lists (which
// start with the built-in names) and one list per nutrient, in catalogue
// order, by the names of each entry's content map: N (not with Ni), P₂O₅,
// K₂O, Ca, B, Mo, Fe, Cu, Zn, Mn, Mg, S (not with Si).
肥料分类结果 肥料分类(Json& bank, const std::string& 养分含量类型 = "百分比(%)");

struct 肥料选择结果 {
    // What the thirteen boxes show afterwards. The twelve nutrient boxes get
    // their lists as choices; the special-fertilizer box keeps its choices.
    Boxes boxes;
    std::vector<std::string> 特种肥料_list;  // the special-fertilizer list afterwards
    bool bank_completed = false;             // as 肥料分类 reports it
};

// The automatic choice for a soil pH. Below pH 7 the acid fertilizers leave
// the N, P, K and Ca lists (a name that is a part of "硫酸钾" stays for K and
// Ca); from 7 to below 14 the alkaline ones do. N, P, K and Ca show the first
// of their lists; the other eight keep a name still offered and otherwise
// show the first of their lists. The special fertilizer becomes "根瘤菌" for
// peanut and soybean (its content entry untouched) and "硅肥" for any other
// crop, either added to the special-fertilizer list when missing.
肥料选择结果 肥料选择(Json& bank, const std::string& 养分含量类型, double pH,
                      const std::string& 作物, const Boxes& current,
                      const std::vector<std::string>& 特种肥料_list);

// A catalogue sorted once, with the content texts the choice shows: for many
// automatic choices on one data bank.
struct SortedCatalogue {
    肥料列表 lists;
    std::unordered_map<std::string, std::string> texts;  // each fertilizer's content text
    std::string 硅肥;  // the content text of "硅肥" in "百分比(%)"
};

// 肥料选择 on a catalogue sorted once; the result's bank_completed is false
// (the sort reports it).
肥料选择结果 肥料选择(const SortedCatalogue& sorted, double pH, const std::string& 作物,
                      const Boxes& current, const std::vector<std::string>& 特种肥料_list);

// The catalogues of one data bank, each sorted by 肥料分类 the first time it
// is asked for (which may complete the data bank, said in `completed`). Only
// sorting changes a catalogue, so what is sorted stays true of the data bank.
class SortedCatalogues {
  public:
    const SortedCatalogue& of(Json& bank, const std::string& 养分含量类型, bool& completed);

  private:
    std::map<std::string, SortedCatalogue> sorted_;
};

}  // namespace calc
