// Realistic soil records for the benchmarks: four provinces, five cities,
// forty plots a village, element values with two decimals.
#pragma once

#include <cmath>
#include <random>
#include <string>

#include "calc/json.h"

namespace bench_support {

// `count` records from a fixed seed; the plot is a text, or a real number as
// an imported sheet gives it.
inline calc::Json sample_records(int count, unsigned seed, bool plot_as_number) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(0.0, 200.0);
    const char* provinces[] = {"山东省", "河南省", "河北省", "辽宁省"};
    const char* cities[] = {"青岛市", "临沂市", "烟台市", "驻马店市", "开封市"};
    calc::Json records = calc::Json::array();
    for (int i = 0; i < count; ++i) {
        calc::Json r = calc::Json::object();
        r["省"] = provinces[i % 4];
        r["市"] = cities[i % 5];
        r["县"] = "莒南县";
        r["乡"] = "大店镇";
        r["村"] = "村" + std::to_string(i / 40);
        r["屯"] = "";
        if (plot_as_number)
            r["地块"] = static_cast<double>(i % 40 + 1);
        else
            r["地块"] = std::to_string(i % 40 + 1);
        for (const char* key : {"氮", "磷", "钾", "钙", "镁", "硫", "硼", "钼", "铁", "锌", "铜",
                                "锰", "氯", "钴", "硅"})
            r[key] = std::round(value(rng) * 100) / 100;
        r["硒"] = "";
        r["钠"] = "";
        r["有机质"] = std::round(value(rng)) / 10;
        r["pH"] = 5.5 + (i % 30) / 10.0;
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace bench_support
