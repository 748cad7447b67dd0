/*
 * Takes Windows paths and names apart, restores the spelling a path has on disk, and matches lines
 * of retail text against a search. Match tries the plain search strings first and the numeric
 * conditions after them, and the first hit decides. The matcher holds a reference to the search
 * parameters, so a change to them counts from the next line on. Case is ignored by comparing in
 * Windows-1252 upper case.
 */
#include "readerctl/core/TextHelpers.h"

#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/vb/VbConvert.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/UserTexts.h"

#include <filesystem>

namespace mor::readerctl {

// A known platform with an unknown version gives an empty text, an unknown platform gives
// "Failed". On platform 2 the minor number plays no part.
std::string OsVersionNameOf(int platformId, int major, int minor) {
    if (platformId == 1) {
        if (minor == 0) {
            return "Windows 95";
        }
        return minor == 10 ? "Windows 98" : "";
    }
    if (platformId == 2) {
        switch (major) {
        case 3:
            return "Windows NT 3.51";
        case 4:
            return "Windows NT 4.0";
        case 5:
            return "Windows 2000";
        default:
            return "";
        }
    }
    return "Failed";
}

std::string OsVersionName() {
    return OsVersionNameOf(2, 5, 0);
}

// For "C:\clips\a.avi" the parts are "a.avi", "C:\clips", "C:\" and "avi". A path without a
// backslash gives an empty text for each part.
std::string PathPart(std::string_view path, int16_t part) {
    size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        return "";
    }
    size_t dot = path.rfind('.');
    // Only a dot after the last backslash marks a file name. "C:\my.dir\sub" therefore counts as a
    // folder and is returned whole as the folder part.
    bool named = dot != std::string_view::npos && dot > slash;
    switch (part) {
    case kPathFileName:
        return named ? std::string(path.substr(slash + 1)) : "";
    case kPathFolder:
        return named ? std::string(path.substr(0, slash)) : std::string(path);
    case kPathDrive:
        return std::string(path.substr(0, 3));
    case kPathExt:
        // At most three characters are taken, so "page.html" gives "htm".
        return named ? std::string(path.substr(dot + 1, 3)) : "";
    default:
        return "";
    }
}

namespace {

// The name a listing of its folder gives for the last component of `path`; an error when the
// folder cannot be listed.
vb::VbValue<std::optional<std::string>> ListedName(std::string_view path) {
    auto native = win::ToNativePath(path);
    if (!native.ok()) {
        return vb::VbValue<std::optional<std::string>>::Fail(vb::vbErrBadFileName);
    }
    std::error_code ec;
    // A missing file gives false without an error, so an error means the place could not be
    // examined. ExpandPath answers the two cases differently for the last component.
    bool exists = std::filesystem::exists(native.value(), ec);
    if (ec) {
        return vb::VbValue<std::optional<std::string>>::Fail(vb::vbErrPathFileAccess);
    }
    if (!exists) {
        return vb::VbValue<std::optional<std::string>>::Of(std::nullopt);
    }
    // ToNativePath takes each existing part with its case on disk.
    return vb::VbValue<std::optional<std::string>>::Of(
        win::ShownNativeName(native.value().filename().string()));
}

} // namespace

// Works from the last component back to the drive, putting each listed name in front of the
// result. With "Clips" and "a.rdb" on disk, "c:\CLIPS\A.RDB" grows from "a.rdb" to "Clips\a.rdb"
// to "c:\Clips\a.rdb"; the drive stays as given.
std::string ExpandPath(std::string_view path) {
    if (path.empty()) {
        return "";
    }
    std::string left(path);
    bool trailing = left.back() == '\\';
    // Taken off so that the last component is not empty, and put back at the end.
    if (trailing) {
        left.pop_back();
    }
    std::string result;
    if (left.find('\\') == std::string::npos) {
        auto name = ListedName(left);
        result = name.ok() && name.value ? *name.value : "";
    } else {
        bool first = true;
        for (;;) {
            size_t slash = left.rfind('\\');
            if (slash == std::string::npos) {
                result = left + "\\" + result;
                break;
            }
            auto name = ListedName(left);
            if (first) {
                if (!name.ok()) {
                    return "";
                }
                if (!name.value) {
                    // The last component does not exist, so there is no spelling to take and the
                    // path goes back unchanged.
                    return std::string(path);
                }
                result = *name.value;
                first = false;
            } else if (name.ok() && name.value) {
                result = *name.value + "\\" + result;
            }
            left.resize(slash);
        }
    }
    if (trailing) {
        result += "\\";
    }
    return result;
}

Result<std::string> FixedNameFromBytes(const std::vector<uint8_t>& bytes, uint8_t start) {
    constexpr size_t kLongest = 20;
    std::string name;
    // With 30 bytes and a start of 16, a zero at byte 25 gives a name of nine characters; without
    // a zero the loop reaches byte 30 and fails. The size is tested before each read.
    for (size_t i = start; i < size_t{start} + kLongest; ++i) {
        if (i >= bytes.size()) {
            return MakeError(Format("the name from byte %u is cut short: the %zu bytes end "
                                    "before its zero byte or its 20th byte",
                                    unsigned(start), bytes.size()));
        }
        if (bytes[i] == 0) {
            break;
        }
        name.push_back(static_cast<char>(bytes[i]));
    }
    return UpperCase1252(name);
}

// Text before the first line feed is skipped: "head\nbody\ntail" gives "body". Without a line feed
// the whole text comes back.
std::string FirstLineOf(std::string_view text) {
    size_t first = text.find('\n');
    if (first == std::string_view::npos) {
        return std::string(text);
    }
    size_t second = text.find('\n', first + 1);
    return std::string(text.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
}

bool HasExtension(std::string_view name, std::string_view extension) {
    // The size test keeps the subtraction below from wrapping round when the name is shorter than
    // the extension.
    if (name.empty() || name.size() < extension.size()) {
        return false;
    }
    return EqualsNoCaseCp1252(name.substr(name.size() - extension.size()), extension);
}

namespace {

bool ContainsNoCase(std::string_view line, std::string_view what, size_t* at = nullptr) {
    if (line.empty()) {
        return false; // an empty line holds nothing, not even an empty text
    }
    std::string l = UpperCase1252(line);
    std::string w = UpperCase1252(what);
    size_t pos = l.find(w);
    if (at) {
        *at = pos;
    }
    return pos != std::string::npos;
}

// A number with "." as decimal point and "," grouping digits; error 13 when it is none.
vb::VbValue<float> ReadFixedNumber(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    // Commas are gone by now, wherever they stood, so "1,234.50" is read as 1234.5.
    std::optional<double> number = vb::ParseNumber(digits);
    if (!number) {
        return vb::VbValue<float>::Fail(vb::vbErrTypeMismatch);
    }
    return vb::VbValue<float>::Of(static_cast<float>(*number));
}

// 1 match, 0 no match; an error number for a bad number.
vb::VbValue<bool> MatchCondition(const SearchCondition& row, std::string_view line) {
    // Compares the last number in the line, at or after the place where LeftOp begins, with
    // RightOp; "*" accepts the whole line. For "TOTAL $1,234.50" with "total", ">=" and "1000",
    // the text after the "$" is read as 1234.5 and the condition holds.
    size_t anchor = 0;
    if (row.LeftOp != "*" && !ContainsNoCase(line, row.LeftOp, &anchor)) {
        return vb::VbValue<bool>::Of(false);
    }
    size_t last = std::string_view::npos;
    for (size_t i = line.size(); i > anchor; --i) {
        if (line[i - 1] >= '0' && line[i - 1] <= '9') {
            last = i - 1;
            break;
        }
    }
    if (last == std::string_view::npos) {
        return vb::VbValue<bool>::Of(false);
    }
    // Goes back from the last digit to the nearest tab, blank or "$". Everything between belongs
    // to the number text, so letters joined to the digits are taken along.
    size_t begin = last;
    for (;;) {
        char c = line[begin];
        if (c == '\t' || c == ' ' || c == '$') {
            ++begin;
            break;
        }
        if (begin == 0) {
            return vb::VbValue<bool>::Of(false); // no separator before the number
        }
        --begin;
    }
    vb::VbValue<float> found = ReadFixedNumber(line.substr(begin, last - begin + 1));
    vb::VbValue<float> limit = ReadFixedNumber(row.RightOp);
    if (!found.ok() || !limit.ok()) {
        return vb::VbValue<bool>::Fail(vb::vbErrTypeMismatch);
    }
    // Stays false for an operator other than the three below, so such a condition matches no line.
    bool holds = false;
    if (row.Operator == "=") {
        holds = found.value == limit.value;
    } else if (row.Operator == ">=") {
        holds = found.value >= limit.value;
    } else if (row.Operator == "<=") {
        holds = found.value <= limit.value;
    }
    if (!holds) {
        return vb::VbValue<bool>::Of(false);
    }
    // AddText may stand anywhere in the line, also before LeftOp.
    return vb::VbValue<bool>::Of(row.AddText.empty() || ContainsNoCase(line, row.AddText));
}

} // namespace

std::optional<int> RetailMatcher::Match(std::string_view line) {
    for (const SearchString& s : m_search.SearchStrings) {
        // An active entry with an empty text matches every line that is not empty.
        if (s.Active && ContainsNoCase(line, s.SearchString)) {
            return 1;
        }
    }
    for (const SearchCondition& row : m_search.Conditions) {
        if (!row.Active) {
            continue;
        }
        vb::VbValue<bool> matched = MatchCondition(row, line);
        if (!matched.ok()) {
            ++m_errors;
            if (!m_reported) {
                m_reported = true;
                vb::MsgBox("Dosearch err" + vb::ErrorText(matched.error), vb::vbOKOnly,
                           GetResText(TextId::Message));
            }
            // Conditions after the faulty one are not tried for this line. Each such line adds to
            // the error count, even when no message is shown.
            return std::nullopt;
        }
        if (matched.value) {
            return 1;
        }
    }
    return 0;
}

RetailMatcher& LibraryRetailMatcher() {
    // Calling Tables() here builds the tables before the matcher, so at the thread's end the
    // matcher goes first and its reference never dangles.
    thread_local RetailMatcher matcher(Tables().Search);
    return matcher;
}

std::optional<int> MatchRetailText(std::string_view line) {
    return LibraryRetailMatcher().Match(line);
}

} // namespace mor::readerctl
