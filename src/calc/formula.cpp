#include "calc/formula.h"

#include <algorithm>
#include <cmath>

#include "calc/advice.h"
#include "calc/content_text.h"
#include "calc/formula_data.h"
#include "calc/formula_steps.h"
#include "calc/numbers.h"
#include "calc/requirement.h"
#include "calc/text_util.h"

namespace calc {

namespace formula_detail {

FormulaResult Formula::run() {
    const SoilValues& soil = in_.soil;
    const std::string& 作物 = in_.作物;

    // A record without any of the three major nutrients gives no formula:
    // it would recommend full doses against deficiencies no test showed.
    if (soil.有效氮 == 0 && soil.有效磷 == 0 && soil.有效钾 == 0)
        stop_formula("该地块没有氮、磷、钾化验值，不能配方。", "有效氮", "提醒");

    // Target yield, planting holes and requirement.
    auto 目标产量 = parse_real(in_.目标产量);
    if (!目标产量) stop_formula("请输入目标产量, 必须为不带单位的纯数字！", "目标产量", "提醒");
    if (!(*目标产量 > 0 && *目标产量 <= kMostYield))
        stop_formula("目标产量应在0到1500公斤/亩之间", "目标产量", "提醒");
    auto holes = 单位面积穴数(in_.行穴距);
    if (!holes)
        stop_formula("行穴距" + in_quotes(in_.行穴距) +
                         "中的行距或穴距为0（或过小），无法计算每公顷穴数。请输入行距和穴距，如"
                         "“0.4,0.12”。",
                     "行穴距");
    公顷穴数_ = holes->公顷穴数;
    行距_ = holes->行距;

    auto needs = data_.needs(*目标产量);
    if (!needs || (*needs)[nN] == 0 || (*needs)[nP] == 0 || (*needs)[nK] == 0)
        stop_formula("缺少100㎏收获物所需要的氮磷钾数据，无法计算施肥配方！", "", "提醒");
    for (double need : *needs)
        if (!std::isfinite(need)) stop_formula("目标产量过大，无法计算施肥配方。", "目标产量");
    double pure_N = (*needs)[nN], pure_P = (*needs)[nP], pure_K = (*needs)[nK],
           pure_Ca = (*needs)[nCa], pure_S = (*needs)[nS], pure_Mg = (*needs)[nMg],
           pure_B = (*needs)[nB], pure_Fe = (*needs)[nFe], pure_Zn = (*needs)[nZn],
           pure_Mn = (*needs)[nMn], pure_Cu = (*needs)[nCu], pure_Mo = (*needs)[nMo],
           pure_Co = (*needs)[nCo], pure_Si = (*needs)[nSi];

    // Soil values: a pH field without a number is read as 6.0 and shows it.
    const double pH = soil.pH.value_or(6.0);
    if (!soil.pH) window_.pH_set_to_6 = true;
    if (!(pH >= 3 && pH <= 10)) stop_formula("pH值应在3到10之间，请检查", "pH", "提醒");

    k_ = read_coefficients();

    // Rhizobia supply their share of the nitrogen; an ARC inoculant adds 0.1.
    const std::string& 特种肥料 = box(Box::特种肥料).name;
    double share = k_.根瘤菌供氮比;
    if (!contains(特种肥料, "根瘤菌")) share = 0;
    if (contains(特种肥料, "ARC")) share += 0.1;
    pure_N = pure_N * (1 - share);

    // Soil supply, kg per hectare. N, P₂O₅ and K₂O may have correction
    // coefficients of their own. Exchangeable calcium and magnesium come in
    // cmol/kg; calcium has its own fixed correction.
    const double 耕作层质量系数 = 10 * (k_.耕层厚度 / 100) * k_.土壤容重;
    const double 校正系数 = k_.校正系数;
    const double 土壤氮 = 土壤供肥(soil.有效氮, 耕作层质量系数, k_.氮校正系数);
    const double 土壤磷 = 土壤供肥(soil.有效磷, 耕作层质量系数, k_.磷校正系数);
    const double 土壤钾 = 土壤供肥(soil.有效钾, 耕作层质量系数, k_.钾校正系数);
    const double 土壤钙 = 土壤供肥(soil.有效钙 * 200.4, 耕作层质量系数, 0.04);
    const double 土壤镁 = 土壤供肥(soil.有效镁 * 124.5, 耕作层质量系数, 校正系数);
    const double 土壤硫 = 土壤供肥(soil.有效硫, 耕作层质量系数, 校正系数);
    const double 土壤硼 = 土壤供肥(soil.有效硼, 耕作层质量系数, 校正系数);
    const double 土壤铁 = 土壤供肥(soil.有效铁, 耕作层质量系数, 校正系数);
    const double 土壤锌 = 土壤供肥(soil.有效锌, 耕作层质量系数, 校正系数);
    const double 土壤钼 = 土壤供肥(soil.有效钼, 耕作层质量系数, 校正系数);
    const double 土壤铜 = 土壤供肥(soil.有效铜, 耕作层质量系数, 校正系数);
    const double 土壤锰 = 土壤供肥(soil.有效锰, 耕作层质量系数, 校正系数);
    const double 土壤钴 = 土壤供肥(soil.有效钴, 耕作层质量系数, 校正系数);
    const double 土壤硅 = 土壤供肥(soil.有效硅, 耕作层质量系数, 校正系数);

    // The catalogue follows the form, not the content-type field.
    const ResolvedFertilizer* 钙肥_entry = data_.catalogue().find(box(Box::钙肥).name);
    if (!钙肥_entry || !钙肥_entry->has_map)
        stop_formula(肥料形态_ + "肥料数据库无钙肥数据。", "", kStopTitle);
    const ResolvedFertilizer* 镁肥_entry = data_.catalogue().find(box(Box::镁肥).name);
    const bool 镁肥_has_P = 镁肥_entry && 镁肥_entry->has_map && contains(镁肥_entry->names, "P");

    // When the soil alone covers the phosphorus requirement, calcium and
    // magnesium fertilizers that carry phosphorus give way to the first
    // choice without it (for magnesium also without calcium).
    if (!in_.肥料人工选择标记 && pure_P < 土壤磷) {
        if (contains(钙肥_entry->names, "P")) replace_by_first_choice(Box::钙肥, without_P);
        if (镁肥_has_P) replace_by_first_choice(Box::镁肥, without_P_and_Ca);
    }
    const std::string 钙肥 = box(Box::钙肥).name;
    const std::string 镁肥 = box(Box::镁肥).name;

    // Calcium.
    const std::string Ca_有效 = box(Box::钙肥).content;
    const Contents15 ca = contents(Box::钙肥, "钙肥");
    double Ca肥 = 0;
    if (!钙肥.empty() && tested(soil.有效钙) && 土壤钙 < pure_Ca) {
        double content = required_content(Box::钙肥, "钙肥", "Ca", content_map(Ca_有效), ca[cCa]);
        Ca肥 = amount(pure_Ca - 土壤钙, k_.钙肥利用率, content, "钙肥");
    }

    // The pH-lowering agent for alkaline soil.
    磷酸脲用量 urea = 添加磷酸脲(pH, data_.agent());
    switch (urea.problem) {
        case 磷酸脲用量::Problem::none:
            break;
        case 磷酸脲用量::Problem::missing:
            stop_formula("土壤pH值为" + shortest_text(pH) + "，需要施用降碱剂磷酸脲，但" +
                         肥料形态_ +
                         "肥料数据库中没有“磷酸脲”（或“磷酸尿”），无法计算施肥配方。请在设置窗口中"
                         "添加磷酸脲及其有效成分。");
        case 磷酸脲用量::Problem::not_a_number:
            stop_formula("降碱剂" + in_quotes(urea.name) + "的养分" + in_quotes(urea.key) +
                         "的含量不是数字，无法计算施肥配方。请在设置窗口中修改。");
        case 磷酸脲用量::Problem::too_large:
            stop_formula("土壤pH值" + shortest_text(pH) + "过大，无法计算降碱剂用量。");
    }

    // Net nitrogen, phosphorus and potassium after the soil, the agent and
    // the calcium fertilizer.
    const double N_Ca = Ca肥 * ca[cN] * k_.氮肥利用率;
    const double P_Ca = Ca肥 * ca[cP] * k_.磷肥利用率;
    const double K_Ca = Ca肥 * ca[cK] * k_.钾肥利用率;
    pure_N = at_least_0(pure_N - 土壤氮 - urea.N_磷酸脲 - N_Ca);
    pure_P = at_least_0(pure_P - 土壤磷 - P_Ca - urea.P_磷酸脲);
    pure_K = at_least_0(pure_K - 土壤钾 - K_Ca);

    double Mg_N = 0, Mg_P = 0, Mg_K = 0;
    RowTexts rows;
    Contents15 n, p, k;  // contents of the N, P and K fertilizers
    double N肥 = 0, P肥 = 0, K肥 = 0;
    std::string 氮肥, 磷肥, 钾肥;

    if (in_.button_index == 1) {
        // Quick formula: the compound for all three, 0.7 × the largest amount.
        if (!data_.has_compound())
            stop_formula(std::string("“百分比(%)”肥料数据库中没有复合肥“") + kCompound +
                             "”，无法计算快捷配方。请在设置窗口中添加它及其有效成分。",
                         "");
        const std::string& text = data_.compound_text();
        show(Box::氮肥, kCompound, text);
        show(Box::磷肥, kCompound, text);
        show(Box::钾肥, kCompound, text);
        n = contents(Box::氮肥, "复合肥");
        const ContentMap& map = content_map(text);
        N肥 = amount(pure_N, k_.氮肥利用率, required_content(Box::氮肥, "复合肥", "N", map, n[cN]),
                     "复合肥");
        P肥 = amount(pure_P, k_.磷肥利用率,
                     required_content(Box::氮肥, "复合肥", "P₂O₅", map, n[cP]), "复合肥");
        K肥 = amount(pure_K, k_.钾肥利用率,
                     required_content(Box::氮肥, "复合肥", "K₂O", map, n[cK]), "复合肥");
        N肥 = 0.7 * std::max({N肥, P肥, K肥});
        rows.需复合肥 = row(kCompound, text, N肥, "复合肥", 公顷穴数_);
        氮肥 = 磷肥 = 钾肥 = kCompound;
        Mg_N = N肥 * n[cMg] * 0.5;
    } else {
        // Precise formula. When one of the three needs is already met, a
        // compound (more than two nutrients) gives way to the first choice
        // of its box with at most two.
        if (!in_.肥料人工选择标记 && (pure_N == 0 || pure_P == 0 || pure_K == 0)) {
            for (Box b : {Box::氮肥, Box::磷肥, Box::钾肥})
                if (content_map(box(b).content).pairs.size() > 2)
                    replace_by_first_choice(b, simple);
        }
        const std::string N_有效 = box(Box::氮肥).content;
        const std::string P_有效 = box(Box::磷肥).content;
        const std::string K_有效 = box(Box::钾肥).content;
        n = contents(Box::氮肥, "氮肥");
        p = contents(Box::磷肥, "磷肥");
        k = contents(Box::钾肥, "钾肥");

        // Nitrogen first, then phosphorus net of the nitrogen fertilizer's,
        // then potassium net of both.
        N肥 = at_least_0(
            amount(pure_N, k_.氮肥利用率,
                   required_content(Box::氮肥, "氮肥", "N", content_map(N_有效), n[cN]), "氮肥"));
        const double P_in_N肥 = N肥 * n[cP] * k_.磷肥利用率;
        const double K_in_N肥 = N肥 * n[cK] * k_.钾肥利用率;
        P肥 = at_least_0(amount(
            pure_P - P_in_N肥, k_.磷肥利用率,
            required_content(Box::磷肥, "磷肥", "P₂O₅", content_map(P_有效), p[cP]), "磷肥"));
        const double K_in_P肥 = P肥 * p[cK] * k_.钾肥利用率;
        K肥 = at_least_0(
            amount(pure_K - K_in_N肥 - K_in_P肥, k_.钾肥利用率,
                   required_content(Box::钾肥, "钾肥", "K₂O", content_map(K_有效), k[cK]), "钾肥"));
        N肥 = round_half_even(N肥, 3);
        P肥 = round_half_even(P肥, 3);
        K肥 = round_half_even(K肥, 3);
        氮肥 = box(Box::氮肥).name;
        磷肥 = box(Box::磷肥).name;
        钾肥 = box(Box::钾肥).name;

        // One fertilizer chosen for two nutrients gives one row: each later
        // amount was computed net of the earlier ones, so they add up.
        auto merge = [](double& into, double& from) {
            into += from;
            from = 0;
        };
        if (氮肥 == 钙肥) merge(Ca肥, N肥);
        if (磷肥 == 钙肥) merge(Ca肥, P肥);
        if (钾肥 == 钙肥) merge(Ca肥, K肥);
        if (磷肥 == 氮肥) merge(N肥, P肥);
        if (钾肥 == 磷肥) merge(P肥, K肥);
        if (钾肥 == 氮肥) merge(N肥, K肥);

        Mg_N = N肥 * n[cMg] * k_.钙肥利用率;
        Mg_P = P肥 * p[cMg] * k_.钙肥利用率;
        Mg_K = K肥 * k[cMg] * k_.钙肥利用率;
    }

    // Magnesium, at the calcium fertilizer's utilisation rate.
    const std::string Mg_有效 = box(Box::镁肥).content;
    const Contents15 mg = contents(Box::镁肥, "镁肥");
    const double Mg_Ca = Ca肥 * ca[cMg] * k_.钙肥利用率;
    pure_Mg = at_least_0(pure_Mg - 土壤镁 - Mg_Ca - Mg_N - Mg_P - Mg_K);
    double Mg肥 = 0;
    if (tested(soil.有效镁))
        Mg肥 = amount(pure_Mg, k_.钙肥利用率,
                      required_content(Box::镁肥, "镁肥", "Mg", content_map(Mg_有效), mg[cMg]),
                      "镁肥");
    auto merge_Mg = [&](double& into) {
        into += Mg肥;
        Mg肥 = 0;
    };
    if (镁肥 == 钙肥) merge_Mg(Ca肥);
    if (镁肥 == 磷肥) merge_Mg(P肥);
    if (镁肥 == 氮肥) merge_Mg(N肥);
    if (镁肥 == 钾肥) merge_Mg(K肥);

    if (in_.button_index != 1) {
        rows.需氮肥 = row(氮肥, box(Box::氮肥).content, N肥, "氮肥", 公顷穴数_);
        rows.需磷肥 = row(磷肥, box(Box::磷肥).content, P肥, "磷肥", 公顷穴数_);
        rows.需钾肥 = row(钾肥, box(Box::钾肥).content, K肥, "钾肥", 公顷穴数_);
    }
    rows.需钙肥 = row(钙肥, Ca_有效, Ca肥, "钙肥", 公顷穴数_);
    rows.需磷酸脲 = urea.需磷酸脲;
    rows.需镁肥 = row(镁肥, Mg_有效, Mg肥, "镁肥", 公顷穴数_);

    // Sulphur and the trace elements: need minus soil minus what the five
    // fertilizers above bring, at a fixed rate of 0.5. Their rows count
    // 150000 holes per hectare, whatever the spacing. A nutrient the
    // laboratory did not test gets no amount.
    auto side_supply = [&](Content c) {
        return std::array<double, 5>{Ca肥 * ca[c] * k_.钙肥利用率, N肥 * n[c] * k_.氮肥利用率,
                                     P肥 * p[c] * k_.磷肥利用率, K肥 * k[c] * k_.钾肥利用率,
                                     Mg肥 * mg[c] * k_.钙肥利用率};
    };
    auto net_of = [&](double need, double supply, Content c) {
        double net = need - supply;
        for (double credit : side_supply(c)) net -= credit;
        return net;
    };
    auto trace_amount = [&](double net, double content, const std::string& label) {
        return amount(net, 0.5, content, label);
    };
    struct Trace {
        Box box;
        const char* label;
        const char* nutrient;
        Content content;
        double* need;
        double supply;
        std::string* row;
        double soil_value;
    };
    const Trace traces[] = {
        {Box::硫肥, "硫肥", "S", cS, &pure_S, 土壤硫, &rows.需硫肥, soil.有效硫},
        {Box::硼肥, "硼肥", "B", cB, &pure_B, 土壤硼, &rows.需硼肥, soil.有效硼},
        {Box::钼肥, "钼肥", "Mo", cMo, &pure_Mo, 土壤钼, &rows.需钼肥, soil.有效钼},
        {Box::铁肥, "铁肥", "Fe", cFe, &pure_Fe, 土壤铁, &rows.需铁肥, soil.有效铁},
        {Box::锌肥, "锌肥", "Zn", cZn, &pure_Zn, 土壤锌, &rows.需锌肥, soil.有效锌},
        {Box::锰肥, "锰肥", "Mn", cMn, &pure_Mn, 土壤锰, &rows.需锰肥, soil.有效锰},
        {Box::铜肥, "铜肥", "Cu", cCu, &pure_Cu, 土壤铜, &rows.需铜肥, soil.有效铜},
    };
    double trace_content[std::size(traces)] = {};
    double trace_dose[std::size(traces)] = {};
    for (size_t i = 0; i < std::size(traces); ++i) {
        const Trace& t = traces[i];
        if (!tested(t.soil_value)) continue;
        const ContentMap& map = content_map(box(t.box).content);
        const double* value = map.find(t.nutrient);
        trace_content[i] = required_content(t.box, t.label, t.nutrient, map, value ? *value : 0);
    }
    for (size_t i = 0; i < std::size(traces); ++i) {
        const Trace& t = traces[i];
        if (!tested(t.soil_value)) {
            *t.need = 0;
            continue;
        }
        *t.need = at_least_0(net_of(*t.need, t.supply, t.content));
        trace_dose[i] = trace_amount(*t.need, trace_content[i], t.label);
        *t.row = row(box(t.box).name, box(t.box).content, trace_dose[i], t.label);
    }

    // The special fertilizer supplies cobalt for peanut and soybean (when its
    // content text has "Co"), silicon for every other crop.
    const ShownBox& special = box(Box::特种肥料);
    const ContentMap& special_map = content_map(special.content);
    double Co_肥 = 0, Si_肥 = 0;
    if (作物 == "花生" || 作物 == "大豆") {
        const double* co = special_map.find("Co");
        if (co && tested(soil.有效钴)) {
            const double net = net_of(pure_Co, 土壤钴, cCo);
            if (net > 0) {
                double content =
                    required_content(Box::特种肥料, "特种肥料", "Co", special_map, *co);
                Co_肥 = trace_amount(net, content, "钴肥");
                rows.需钴肥 = row(special.name, special.content, Co_肥, "钴肥");
            }
        }
    } else if (tested(soil.有效硅)) {
        const double* si = special_map.find("SiO₂");
        if (!si)
            stop_formula("特种肥料" + in_quotes(special.name) + "的有效成分" +
                             in_quotes(special.content) +
                             "中没有“SiO₂”的含量，无法计算硅肥用量。请填写"
                             "“SiO₂:含量”并按回车键保存。",
                         content_field(Box::特种肥料));
        const double net = net_of(pure_Si, 土壤硅, cSi);
        if (net > 0) {
            double content = required_content(Box::特种肥料, "特种肥料", "SiO₂", special_map, *si);
            Si_肥 = trace_amount(net, content, "硅肥");
            rows.需硅肥 = row(special.name, special.content, Si_肥, "硅肥");
        }
    }

    // The rows as values, in the table's order, with their prices (read
    // before the technique lookup, which may add to the data bank). The
    // pH-lowering agent is weighed in kg whatever the form, and its price is
    // per kg in every catalogue: that of the entry whose contents were used,
    // else that of the same name in "百分比(%)" (the same product, whose
    // content text its row shows).
    std::vector<Applied> applied;
    auto add = [&](const char* type, const std::string& name, const std::string& content,
                   double amount) {
        if (amount > 0)
            applied.push_back({type, name, content, amount, !solid_, price_of(name, content)});
    };
    if (in_.button_index == 1) {
        add("复合肥", kCompound, box(Box::氮肥).content, N肥);
    } else {
        add("氮肥", 氮肥, box(Box::氮肥).content, N肥);
        add("磷肥", 磷肥, box(Box::磷肥).content, P肥);
        add("钾肥", 钾肥, box(Box::钾肥).content, K肥);
    }
    add("钙肥", 钙肥, Ca_有效, Ca肥);
    if (urea.公顷用量 > 0) {
        applied.push_back(
            {"降碱剂", "磷酸脲", data_.agent().text, urea.公顷用量, false, data_.agent_price()});
    }
    add("镁肥", 镁肥, Mg_有效, Mg肥);
    for (size_t i : {0, 1, 2, 3, 4, 6, 5})  // 硫 硼 钼 铁 锌 铜 锰, as the table has them
        add(traces[i].label, box(traces[i].box).name, box(traces[i].box).content, trace_dose[i]);
    add("钴肥", special.name, special.content, Co_肥);
    add("硅肥", special.name, special.content, Si_肥);

    // Advice, organic manure, table and technique.
    rows.有机肥 = 有机肥推荐(in_.有机质);
    FormulaResult result;
    result.肥料配方 = 肥料配方表(rows);
    result.注意事项 = 注意事项(作物, pH, pure_B, pure_Fe);
    施肥技术 technique = data_.technique() ? 施肥技术{*data_.technique(), false}
                                           : 获取施肥技术(bank_, 作物, 肥料形态_);
    result.施肥方法 = technique.text;
    result.technique_added = technique.added;
    result.地点 = soil.地点;
    result.目标产量 = *目标产量;
    result.button_index = in_.button_index;
    result.作物 = 作物;
    result.pure_B = pure_B;
    result.pure_Fe = pure_Fe;
    result.pH = pH;
    result.肥料形态 = 肥料形态_;
    result.有机肥每亩 = 有机肥每亩用量(in_.有机质);
    result.肥料成本 = formula_cost(applied);
    result.施用肥料 = std::move(applied);
    result.土壤状况 = soil_status(in_.soil, 作物, data_.criticals());
    result.化验说明 = soil_notes(soil, 作物);
    std::vector<std::array<double, 3>> percent;
    percent.reserve(result.施用肥料.size());
    for (const Applied& a : result.施用肥料) percent.push_back(parsed(a.content).major);
    result.三种方法 = three_methods(data_.calibration(), {soil.有效氮, soil.有效磷, soil.有效钾},
                                    nutrients_per_mu(result.施用肥料, percent));
    return result;
}

}  // namespace formula_detail

FormulaOutcome 施肥配方(const FormulaInput& input, const FormulaData& data, Json& bank) {
    using formula_detail::Formula;
    using formula_detail::Stopped;
    if (data.crop() != input.作物 || data.form() != input.肥料形态) return 施肥配方(input, bank);
    FormulaOutcome out{FormulaStop{}, {}};
    try {
        Formula formula(input, data, bank, out.window);
        out.outcome = formula.run();
    } catch (const Stopped& s) {
        out.outcome = s.stop;
    }
    return out;
}

FormulaOutcome 施肥配方(const FormulaInput& input, Json& bank) {
    return 施肥配方(input, FormulaData(bank, input.作物, input.肥料形态, false), bank);
}

}  // namespace calc
