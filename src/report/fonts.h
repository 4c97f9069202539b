// The fonts the program's documents and windows name ("宋体", "黑体",
// "微软雅黑") mapped to the CJK fonts a Debian machine has (fonts-noto-cjk),
// so that text drawn by Qt shows Chinese characters.
#pragma once

namespace report {

// Installs the substitutions once; later calls do nothing. Needs a
// QGuiApplication.
void map_program_fonts();

}  // namespace report
