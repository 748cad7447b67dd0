#include "readerctl/control/Vidmora.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include "platform/vb/VbPrompts.h"

// Opening a recording: a recorder's database (".RDB"), a mobile unit's database (".rqb") or a
// raw recorded file of 2 MiB recorder blocks (".60D" clips and any other name), which playback
// opens.

namespace mor::readerctl {

namespace {

// The database a name stands for: ".RDB" or ".RQB", in any case, starting at one of the name's
// last five positions.
enum class NameKind { Raw, RecorderDatabase, MobileDatabase };
NameKind KindOfName(const std::string& name) {
    const std::string upper = UpperCase1252(name);
    const size_t from = upper.size() >= 5 ? upper.size() - 5 : 0;
    if (upper.find(".RDB", from) != std::string::npos) {
        return NameKind::RecorderDatabase;
    }
    if (upper.find(".RQB", from) != std::string::npos) {
        return NameKind::MobileDatabase;
    }
    return NameKind::Raw;
}

} // namespace

std::string Vidmora::ReadAtmText(std::span<const uint8_t> block, size_t p) {
    std::string text, error;
    if (!readerctl::ReadAtmText(block, p, text, error)) {
        vb::MsgBox("ATM Text Error: " + error, vb::vbOKOnly, GetResText(6009));
        return "";
    }
    return text;
}

int16_t Vidmora::OpenFile(const std::string& fileName) {
    m_playback->StopPlay();
    m_display->NewSource();
    GenericCommand(11);
    ResetCameraTable();
    InitArrays();
    for (int i = 0; i < kTitleCount; ++i) {
        m_cameraTitles[size_t(i)] = DefaultCameraTitle(i);
    }
    switch (KindOfName(fileName)) {
    case NameKind::MobileDatabase:
        return FailDatabase(6367);
    case NameKind::RecorderDatabase:
        return FailDatabase(6368);
    case NameKind::Raw:
        break;
    }
    return m_playback->OpenRawFile(fileName);
}

// The database classes are not part of this control yet: the database is not readable.
int16_t Vidmora::FailDatabase(int textId) {
    vb::MsgBox(GetResText(6385) + "\r\n" + GetResText(textId), vb::vbExclamation, GetResText(6009));
    return 1;
}

} // namespace mor::readerctl
