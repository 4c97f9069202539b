// The grading file of the installation folder: any text gives grading
// tables or a reason, and the tables it gives grade every value into one of
// their grades.
#include <cmath>

#include "fuzz_support.h"
#include "records/soil_grading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_support::check;
    auto read = records::parse_grading(fuzz_support::text(data, size));
    if (auto* why = std::get_if<std::string>(&read)) {
        check(!why->empty(), "a refused file has a reason");
        return 0;
    }
    for (const calc::GradeScale& scale : std::get<calc::Grading>(read).scales) {
        check(scale.names.size() >= 2 && scale.bounds.size() + 1 == scale.names.size(),
              "one bound fewer than grades");
        for (double bound : scale.bounds)
            for (double v :
                 {bound, std::nextafter(bound, -INFINITY), std::nextafter(bound, INFINITY)})
                check(scale.grade_of(v) < scale.names.size(), "every value has a grade");
        for (std::size_t i = 0; i < scale.names.size(); ++i)
            check(!scale.range_text(i).empty(), "every grade has a range");
        // A value on a bound: the grade below it on a falling scale, the
        // class above it on a rising one.
        const std::size_t on = scale.grade_of(scale.bounds.front());
        check(on == 1, "the first bound belongs to the second grade");
    }
    return 0;
}
