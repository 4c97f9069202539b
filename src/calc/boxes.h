// The thirteen fertilizer boxes of the main window: a combo box naming the
// fertilizer for one nutrient, with the entry of its content text below it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace calc {

// In the order of the window's fertilizer block.
enum class Box { 氮肥, 磷肥, 钾肥, 钙肥, 硼肥, 钼肥, 铁肥, 锌肥, 镁肥, 硫肥, 锰肥, 铜肥, 特种肥料 };
inline constexpr int kBoxCount = 13;

inline constexpr int index(Box box) {
    return static_cast<int>(box);
}

// What one box shows: the fertilizer's name (the combo box's text), its
// content text (the entry below) and the names the combo box offers.
struct BoxState {
    std::string name;
    std::string content;
    std::vector<std::string> choices;

    bool operator==(const BoxState&) const = default;
};

using Boxes = std::array<BoxState, kBoxCount>;

// The combo box's field name ("氮肥" …) and its content entry's ("N_有效" …).
const char* box_field(Box box);
const char* content_field(Box box);

}  // namespace calc
