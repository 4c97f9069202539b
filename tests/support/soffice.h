// Programs that are not ours, for tests that let them read what we write:
// finding them on PATH, quoting for the shell, and LibreOffice converting a
// document to PDF with the PDF's text (pdftotext) and page count (pdfinfo).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "files/files.h"
#include "support/temp_dir.h"

namespace testing_support {

// The path of a program on PATH, or empty.
inline std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
        start = end + 1;
    }
    return {};
}

inline std::string shell_quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct PdfText {
    bool skipped = false;  // LibreOffice is not installed
    bool ok = false;       // a PDF was made
    std::string reason;    // why not: LibreOffice's output
    // The PDF's text without blanks (pdftotext puts blanks between Chinese
    // and Latin letters; they are not ours); empty without pdftotext.
    std::string text;
    std::optional<int> pages;  // without pdfinfo: none
};

// LibreOffice converts `document` (in `dir`) to PDF beside it.
inline PdfText convert_to_pdf(const TempDir& dir, const std::filesystem::path& document) {
    PdfText out;
    const std::string soffice = find_program("soffice");
    if (soffice.empty()) {
        out.skipped = true;
        out.reason = "LibreOffice (soffice) is not installed: apt-get install libreoffice-writer";
        return out;
    }
    // A profile of its own, so that parallel runs do not share one.
    const std::filesystem::path log = dir / "soffice.log";
    std::string command =
        shell_quoted(soffice) + " -env:UserInstallation=file://" + (dir / "profile").string() +
        " --headless --convert-to pdf --outdir " + shell_quoted(dir.path().string()) + " " +
        shell_quoted(document.string()) + " >" + shell_quoted(log.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::path pdf_file = dir / (document.stem().string() + ".pdf");
    const std::string pdf = files::read_file(pdf_file).value_or("");
    if (status != 0 || pdf.size() < 1000 || pdf.substr(0, 5) != "%PDF-") {
        out.reason = "no PDF: " + read_text(log);
        return out;
    }
    out.ok = true;

    if (std::string pdftotext = find_program("pdftotext"); !pdftotext.empty()) {
        const std::filesystem::path txt = dir / "pdf.txt";
        command = shell_quoted(pdftotext) + " -enc UTF-8 " + shell_quoted(pdf_file.string()) + " " +
                  shell_quoted(txt.string());
        if (std::system(command.c_str()) == 0)
            for (char c : read_text(txt))
                if (c != ' ') out.text += c;
    }
    if (std::string pdfinfo = find_program("pdfinfo"); !pdfinfo.empty()) {
        const std::filesystem::path info = dir / "pdfinfo.txt";
        command = shell_quoted(pdfinfo) + " " + shell_quoted(pdf_file.string()) + " >" +
                  shell_quoted(info.string());
        if (std::system(command.c_str()) == 0) {
            const std::string text = read_text(info);
            if (size_t at = text.find("Pages:"); at != std::string::npos)
                out.pages = std::atoi(text.c_str() + at + 6);
        }
    }
    return out;
}

}  // namespace testing_support
