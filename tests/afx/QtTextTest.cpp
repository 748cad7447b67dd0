// The Qt edge of the system's text: code page 1252 bytes to QString and back, every byte kept,
// and a character 1252 cannot hold reported by name instead of slipping through.

#include "AfxTestSupport.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Check.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mor::afx::FromQt;
using mor::afx::FromQtLossy;
using mor::afx::ToQt;

// Records the checks that fail while it lives.
class CheckRecorder {
public:
    CheckRecorder() {
        m_previous = mor::SetCheckHandler([this](std::string_view condition, std::string_view,
                                                 int) { m_failed.emplace_back(condition); });
    }
    ~CheckRecorder() { mor::SetCheckHandler(m_previous); }
    const std::vector<std::string>& Failed() const { return m_failed; }

private:
    mor::CheckHandler m_previous;
    std::vector<std::string> m_failed;
};

TEST(QtText, EveryByteShowsAsItsCharacterAndComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    CheckRecorder checks;
    const QString shown = ToQt(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(FromQt(shown), all);
    EXPECT_TRUE(checks.Failed().empty());

    struct Case {
        const char* name;
        unsigned char byte;
        char16_t shown;
    };
    const Case cases[] = {
        {"the euro sign is not a C1 control", 0x80, u'\u20AC'},
        {"the right single quote", 0x92, u'\u2019'},
        {"the left double quote", 0x93, u'\u201C'},
        {"the en dash", 0x96, u'\u2013'},
        {"the em dash", 0x97, u'\u2014'},
        {"Y with diaeresis in the 0x9F slot", 0x9F, u'\u0178'},
        {"e acute where Latin-1 has it too", 0xE9, u'\u00E9'},
        {"unassigned 81 reads as the control of its value", 0x81, u'\u0081'},
        {"unassigned 8D", 0x8D, u'\u008D'},
        {"unassigned 8F", 0x8F, u'\u008F'},
        {"unassigned 90", 0x90, u'\u0090'},
        {"unassigned 9D", 0x9D, u'\u009D'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown.at(c.byte).unicode(), c.shown);
    }
}

// FromQt is only given text the refusal let through; a character beyond 1252 that reaches it
// anyway is a fault of ours: reported by name, never written as its UTF-8 bytes.
TEST(QtText, ACharacterBeyondTheCodePageIsReportedByNameAndNotWrittenAsUtf8) {
    struct Case {
        const char* name;
        QString text;
        std::string bytes;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"an omega",
         QString::fromUtf8("a\xCE\xA9z"),
         "a?z",
         {"The character \"\xCE\xA9\" (U+03A9) is within code page 1252"}},
        {"a character beyond 16 bits is one character",
         QString::fromUtf8("\xF0\x9F\x98\x80!"),
         "?!",
         {"The character \"\xF0\x9F\x98\x80\" (U+1F600) is within code page 1252"}},
        {"a lone surrogate",
         QString(QChar(0xD800)),
         "?",
         {"The character \"\xED\xA0\x80\" (U+D800) is within code page 1252"}},
        {"the characters of 1252 pass unreported",
         QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x99\xC3\xA9"),
         "\x80\x92\xE9",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRecorder checks;
        EXPECT_EQ(FromQt(c.text), c.bytes);
        EXPECT_EQ(checks.Failed(), c.reported);
    }
}

// Text from outside (a printer's name, the clipboard, Qt's messages) is no fault of ours.
TEST(QtText, TextFromOutsideTakesQuestionMarksWithoutAReport) {
    CheckRecorder checks;
    EXPECT_EQ(FromQtLossy(QString::fromUtf8("PDF \xE6\x9D\xB1 \xE2\x82\xAC")), "PDF ? \x80");
    EXPECT_TRUE(checks.Failed().empty());
}

TEST(QtText, TheFirstCharacterBeyondTheCodePageIsFoundWhole) {
    EXPECT_EQ(mor::afx::FirstBeyondCodePage(QString::fromUtf8("\xE2\x80\x94\xE2\x82\xAC")),
              std::nullopt);
    EXPECT_EQ(mor::afx::FirstBeyondCodePage(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80\xCE\xA9")),
              std::optional<char32_t>(0x1F600));
    EXPECT_EQ(mor::afx::FirstBeyondCodePage(QString::fromUtf8("x\xE6\x9D\xB1")),
              std::optional<char32_t>(0x6771));
}

// A key typed on one of our own windows brings the character as the system's text holds it:
// its 1252 byte, and nothing for a character 1252 cannot hold.
TEST(QtText, AKeysCharacterReachesTheWindowAsIts1252Byte) {
    mor::afx::test::EnsureQtApp();
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    // Takes its keys, as the map view does, and records the characters they bring.
    class Typist : public CWnd {
    public:
        Typist() {
            MapMessageFn(WM_KEYDOWN, [](WPARAM, LPARAM) { return LRESULT(0); });
            MapMessageFn(WM_CHAR, [this](WPARAM wParam, LPARAM) {
                characters.push_back(wParam);
                return LRESULT(0);
            });
        }
        std::vector<WPARAM> characters;
    };
    Typist typist;
    ASSERT_TRUE(typist.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1));
    // Keys as keyboards of other countries give them: the key's own name, another character.
    struct Key {
        Qt::Key key;
        const char* typed;
    };
    const Key keys[] = {
        {Qt::Key_A, "a"}, {Qt::Key_2, "é"}, {Qt::Key_E, "€"},
        {Qt::Key_4, "’"}, {Qt::Key_W, "Ω"}, {Qt::Key_D, "東"},
    };
    for (const Key& k : keys) {
        QTest::sendKeyEvent(QTest::Click, mor::afx::ClientWidget(&typist), k.key,
                            QString::fromUtf8(k.typed), Qt::NoModifier);
    }
    EXPECT_EQ(typist.characters, (std::vector<WPARAM>{'a', 0xE9, 0x80, 0x92}));
    typist.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
