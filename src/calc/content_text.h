// Fertilizer content texts: the one-line form of a fertilizer's content map
// ("N:15,P₂O₅:15,K₂O:15"), in both directions, and the two readings of a
// content text that the formula uses.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/json.h"

namespace calc {

inline constexpr const char* kPercent = "百分比(%)";    // contents in percent: solid fertilizers
inline constexpr const char* kGramsPerLitre = "克/升";  // contents in g/L: liquid fertilizers

// "固态肥", "固体肥", "颗粒肥" and "粉状肥" are solid forms; any other form
// text is liquid.
bool is_solid_form(std::string_view 肥料形态);

// The catalogue a formula uses for a form: "百分比(%)" for a solid form,
// "克/升" for any other.
std::string catalogue_of_form(std::string_view 肥料形态);

// The content text of a content map: name ":" value pairs joined by ",", a
// real in its shortest form (46.0), an integer as digits, a text unchanged.
// Anything but an object gives the empty text.
std::string content_text_of_map(const Json& map);

// The content text of a fertilizer of the catalogue `养分含量类型`; the empty
// text when the data bank has no such catalogue or fertilizer.
std::string 肥料养分_text_get(const Json& bank, const std::string& 肥料名,
                              const std::string& 养分含量类型 = kPercent);

// Reads a content text typed by the user into a content map. Pairs are
// separated by "," "，" ";" "；", name and value by ":" "：". In the name
// every "2" becomes "₂" and every "5" "₅"; a value that is not a number is
// stored as the empty text. A name seen again keeps its first position.
Json 肥料养分_text_to_dict(std::string_view 肥料养分_text);

// Stores a typed content text as the content map of a fertilizer of the
// catalogue `养分含量类型`, making the catalogue and the entry when missing and
// keeping the entry's other keys. It always changes the data bank: the caller
// raises the data-changed flag.
void 肥料有效养分_save(Json& bank, const std::string& 肥料名, std::string_view 有效养分_text,
                       const std::string& 养分含量类型);

// Contents per unit of fertilizer, keyed by the names exactly as typed.
struct ContentMap {
    std::vector<std::pair<std::string, double>> pairs;

    // The content under exactly `name`, or nullptr.
    const double* find(std::string_view name) const;
    // All names joined, for the substring tests ("P" is found in "P₂O₅").
    std::string joined_names() const;
};

// Reads a content text for the formula: for a solid form each value is a
// percentage and becomes a fraction rounded to 2 decimals (46 -> 0.46,
// 0.3 -> 0.0); for a liquid form it stays grams per litre, rounded to 2
// decimals. A missing value or one that is not a number gives 0. Names are
// kept exactly as typed.
ContentMap f_content(std::string_view text_content, std::string_view 肥料形态);

// Positions of the fifteen contents that 肥料养分含量 returns.
enum Content { cN, cP, cK, cCa, cMg, cS, cMn, cFe, cZn, cCu, cB, cCo, cSi, cMo, cCl };

struct Contents15 {
    std::array<double, 15> value{};
    // Set when the joined names hold a nutrient's mark (`mark`, e.g. "P") but
    // not the exact name its content is read under (`missing`, e.g. "P₂O₅"):
    // the content cannot be read and the formula cannot go on.
    std::string mark;
    std::string missing;
    // Every nutrient whose content cannot be read, as (mark, exact name).
    std::vector<std::pair<std::string, std::string>> unreadable;

    bool readable() const { return missing.empty(); }
    double operator[](Content c) const { return value[c]; }
};

// The fifteen contents of a fertilizer in the order N, P, K, Ca, Mg, S, Mn,
// Fe, Zn, Cu, B, Co, Si, Mo, Cl. A nutrient counts when its mark is a part of
// the joined names and is read under its exact name: N (but not when "Ni" is
// there too, which marks nickel), P₂O₅ for "P", K₂O for "K", Ca, Mg, S (but
// Si instead of S when "Si" is there), Mn, Fe, Zn, Cu, B, Co, Mo, Cl.
Contents15 肥料养分含量(const ContentMap& 肥料养分含量字典);

}  // namespace calc
