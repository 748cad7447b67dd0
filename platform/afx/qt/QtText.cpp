#include "platform/afx/qt/AfxQt.h"

#include "platform/base/Cp1252.h"

namespace mor::afx {
namespace {

// Calls `each` with every code point of `text`, a surrogate pair as one; a lone surrogate
// stands as itself.
template <class Each>
void ForEachCodePoint(const QString& text, Each each) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            each(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            each(char32_t(unit.unicode()));
        }
    }
}

} // namespace

QString ToQt(const std::string& text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* units = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        // Every 1252 character lies in the basic plane: one UTF-16 unit.
        units[i] = QChar(char16_t(Cp1252CodePoint(uint8_t(text[i]))));
    }
    return out;
}

std::string FromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    ForEachCodePoint(text, [&out](char32_t codePoint) {
        const std::optional<uint8_t> byte = Cp1252Byte(codePoint);
        if (!byte) {
            // Reads "check failed: The character "Ω" (U+03A9) is within code page 1252".
            ReportFailedCheck(NameOfCharacter(codePoint) + " is within code page 1252", __FILE__,
                              __LINE__);
        }
        out.push_back(char(byte.value_or('?')));
    });
    return out;
}

std::optional<char32_t> FirstBeyondCodePage(const QString& text) {
    std::optional<char32_t> first;
    ForEachCodePoint(text, [&first](char32_t codePoint) {
        if (!first && !Cp1252Byte(codePoint)) {
            first = codePoint;
        }
    });
    return first;
}

std::string FromQtLossy(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    ForEachCodePoint(text, [&out](char32_t codePoint) {
        out.push_back(char(Cp1252Byte(codePoint).value_or('?')));
    });
    return out;
}

} // namespace mor::afx
