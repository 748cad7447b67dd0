#pragma once
// Reading back a printed PDF with the poppler tools: its page count (pdfinfo), its pictures with
// the page each stands on (pdfimages -list) and its text (pdftotext).

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace mor::test {

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    ::pclose(pipe);
    return out;
}

inline std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The "Pages:" line of pdfinfo; -1 when the file is not a PDF it can read.
inline int PdfInfoPages(const std::filesystem::path& pdf) {
    std::istringstream lines(CommandOutput("pdfinfo " + Quoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Pages:", 0) == 0) {
            return std::stoi(line.substr(6));
        }
    }
    return -1;
}

struct PdfImage {
    int page = 0;
    int width = 0;
    int height = 0;
};

// The pictures pdfimages lists (their masks left out), in order.
inline std::vector<PdfImage> PdfImages(const std::filesystem::path& pdf) {
    std::vector<PdfImage> images;
    std::istringstream lines(CommandOutput("pdfimages -list " + Quoted(pdf) + " 2>/dev/null"));
    std::string line;
    std::getline(lines, line); // heading
    std::getline(lines, line); // rule
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PdfImage image;
        int number = 0;
        std::string type;
        if (fields >> image.page >> number >> type >> image.width >> image.height &&
            type == "image") {
            images.push_back(image);
        }
    }
    return images;
}

inline std::string PdfText(const std::filesystem::path& pdf) {
    return CommandOutput("pdftotext -layout " + Quoted(pdf) + " - 2>/dev/null");
}

} // namespace mor::test
