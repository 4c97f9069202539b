#include "calc/soil_grades.h"

#include "calc/numbers.h"

namespace calc {

std::string plain_number(double value) {
    std::string text = shortest_text(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

std::size_t GradeScale::grade_of(double value) const {
    std::size_t grade = 0;
    if (order == ScaleOrder::falling) {
        // Each bound at or above the value puts it one grade lower.
        while (grade < bounds.size() && value <= bounds[grade]) ++grade;
    } else {
        // Each bound at or below the value puts it one class higher.
        while (grade < bounds.size() && value >= bounds[grade]) ++grade;
    }
    return grade;
}

std::string GradeScale::range_text(std::size_t i) const {
    if (bounds.empty() || i > bounds.size()) return "";
    const bool falling = order == ScaleOrder::falling;
    if (i == 0) return (falling ? "> " : "< ") + plain_number(bounds.front());
    if (i == bounds.size()) return (falling ? "≤ " : "≥ ") + plain_number(bounds.back());
    const double a = bounds[i - 1], b = bounds[i];
    return plain_number(falling ? b : a) + "–" + plain_number(falling ? a : b);
}

const GradeScale* Grading::find(const std::string& nutrient) const {
    for (const GradeScale& scale : scales)
        if (scale.nutrient == nutrient) return &scale;
    return nullptr;
}

}  // namespace calc
