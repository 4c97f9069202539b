// Number reading and writing, fertilizer content texts and spacing texts:
// the texts a user types into the windows.
#include <cmath>
#include <cstring>

#include "calc/content_text.h"
#include "calc/numbers.h"
#include "calc/requirement.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_support::check;
    const std::string_view text = fuzz_support::text(data, size);

    // A number read and written in its shortest form reads back the same.
    if (auto value = calc::parse_real(text)) {
        std::string written = calc::shortest_text(*value);
        if (std::isfinite(*value)) {
            auto back = calc::parse_real(written);
            check(back && std::memcmp(&*back, &*value, sizeof(double)) == 0,
                  "shortest text reads back");
        }
        for (int decimals = 0; decimals < 4; ++decimals) {
            double rounded = calc::round_half_even(*value, decimals);
            check(std::isfinite(rounded) == std::isfinite(*value), "rounding stays finite");
            check(!(std::fabs(*value) < 1e15) || std::fabs(rounded - *value) <= 0.5,
                  "rounding stays near");
        }
    }

    // Content texts in both directions, and the formula's readings of them.
    calc::Json map = calc::肥料养分_text_to_dict(text);
    std::string again = calc::content_text_of_map(map);
    // Once written, a content text reads back to itself.
    check(calc::content_text_of_map(calc::肥料养分_text_to_dict(again)) == again,
          "content text reads back");
    for (const char* form : {"固态肥", "液态肥"}) {
        calc::ContentMap contents = calc::f_content(text, form);
        calc::Contents15 fifteen = calc::肥料养分含量(contents);
        (void)fifteen.readable();
    }
    calc::Json bank = calc::Json::object();
    calc::肥料有效养分_save(bank, "肥料", text, calc::kPercent);
    (void)calc::肥料养分_text_get(bank, "肥料");

    // Spacing texts give hole counts or none, never a crash.
    if (auto holes = calc::单位面积穴数(text)) {
        check(holes->亩穴数 >= 0 && holes->公顷穴数 >= 0, "hole counts are not negative");
    }
    return 0;
}
