// "本地块历次化验": the plot's soil tests that the data bank holds, a small
// table in the report's soil section, the test of the report marked.
#pragma once

#include <vector>

#include "calc/plot_history.h"
#include "formats/docx.h"

namespace report {

// The heading "本地块历次化验" and the table: one row per test, "第2次" …,
// the current one "第2次（本次）" in bold.
void append_history_section(std::vector<formats::docx::Block>& body,
                            const calc::PlotTests& history);

}  // namespace report
