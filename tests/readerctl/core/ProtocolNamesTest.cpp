// The names of the numbers the control shares with its container and its socket holder: a
// container reads the numbers, so a name that moves to another number breaks it.

#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/UserTexts.h"

#include <gtest/gtest.h>

using namespace mor::readerctl;

namespace {

// The numbers are written out here a second time, so a change in the enumeration alone fails the
// test. They do not run on: 9, 13, 14 and 25 are left out, and 34 is followed by 130. A name put
// in between without a number of its own could therefore move those after it.
TEST(ProtocolNamesTest, ContainerNoticesKeepTheirNumbers) {
    struct Case {
        ContainerCommand name;
        // Sixteen bits wide, the same for notices, texts and data.
        int16_t number;
    };
    for (const Case& c : {
             Case{ContainerCommand::LinkLost, 0},
             Case{ContainerCommand::FileOpened, 1},
             Case{ContainerCommand::BlockMapOpened, 2},
             Case{ContainerCommand::PlayForward, 3},
             Case{ContainerCommand::PlayReverse, 4},
             Case{ContainerCommand::PlayFastForward, 5},
             Case{ContainerCommand::PlayFastReverse, 6},
             Case{ContainerCommand::Resumed, 7},
             Case{ContainerCommand::Paused, 8},
             Case{ContainerCommand::SourceOpened, 10},
             Case{ContainerCommand::DisplayCleared, 11},
             Case{ContainerCommand::LinkClosed, 12},
             Case{ContainerCommand::LiveMode, 15},
             Case{ContainerCommand::PlaybackMode, 16},
             Case{ContainerCommand::SingleViewShown, 17},
             Case{ContainerCommand::PlayPointChosen, 18},
             Case{ContainerCommand::SingleViewChanging, 19},
             Case{ContainerCommand::ConnectingToAlarmSite, 20},
             Case{ContainerCommand::DialUpBusy, 21},
             Case{ContainerCommand::AlarmPlayClosed, 22},
             Case{ContainerCommand::AlarmPlayStarted, 23},
             Case{ContainerCommand::PlayPositionMoved, 24},
             Case{ContainerCommand::DialUpDataArriving, 26},
             Case{ContainerCommand::DomeLiveMode, 27},
             Case{ContainerCommand::DomePlaybackMode, 28},
             Case{ContainerCommand::MenuBlockSent, 29},
             Case{ContainerCommand::AdvancedSearchShown, 30},
             Case{ContainerCommand::SearchStarted, 31},
             Case{ContainerCommand::RetailSearchClosed, 32},
             Case{ContainerCommand::RetailSearchShown, 33},
             Case{ContainerCommand::ZoomBoxEnded, 34},
             Case{ContainerCommand::NoAudioOutput, 130},
             Case{ContainerCommand::AlarmMonitorClosed, 131},
         }) {
        // Compared through NumberOf, the conversion of the library, and not through a cast of the
        // test's own, so that a fault in the conversion shows as well.
        EXPECT_EQ(NumberOf(c.name), c.number);
    }
}

// Notices, texts and data are numbered apart from each other: 0 is LinkLost as a notice, Snapshot
// as a text and WindowPlace as data. A number has a meaning only together with its kind, so equal
// numbers in two lists are no clash.
TEST(ProtocolNamesTest, ContainerTextsAndDataKeepTheirNumbers) {
    struct TextCase {
        ContainerText name;
        int16_t number;
    };
    // 5 is left out, and the three names of the unit description stand far from the rest, at 102
    // to 104.
    for (const TextCase& c : {
             TextCase{ContainerText::Snapshot, 0},
             TextCase{ContainerText::RecordingRunning, 1},
             TextCase{ContainerText::RecordingClosed, 2},
             TextCase{ContainerText::RecordingPaused, 3},
             TextCase{ContainerText::FieldText, 4},
             TextCase{ContainerText::PlayPositioned, 6},
             TextCase{ContainerText::ConnectAddress, 7},
             TextCase{ContainerText::UnitDescription, 102},
             TextCase{ContainerText::UnitDescriptionOpen, 103},
             TextCase{ContainerText::UnitDescriptionClose, 104},
         }) {
        EXPECT_EQ(NumberOf(c.name), c.number);
    }
    struct DataCase {
        ContainerData name;
        int16_t number;
    };
    // The run from 0 to 12 is followed by single numbers with gaps, up to 176; a new name must not
    // close a gap by shifting its neighbours.
    for (const DataCase& c : {
             DataCase{ContainerData::WindowPlace, 0},
             DataCase{ContainerData::SaveWindowPlace, 1},
             DataCase{ContainerData::SingleViewCamera, 2},
             DataCase{ContainerData::SourceKind, 3},
             DataCase{ContainerData::ActivityGridWanted, 4},
             DataCase{ContainerData::ShowHelp, 5},
             DataCase{ContainerData::MenuOptions, 6},
             DataCase{ContainerData::OemOption, 7},
             DataCase{ContainerData::ModelFirstGroup, 8},
             DataCase{ContainerData::AudioState, 9},
             DataCase{ContainerData::ReadSetting, 10},
             DataCase{ContainerData::SaveSetting, 11},
             DataCase{ContainerData::AlarmDatabase, 12},
             DataCase{ContainerData::DatabaseKind, 15},
             DataCase{ContainerData::ShowSearch, 16},
             DataCase{ContainerData::UnitTypeFlag, 20},
             DataCase{ContainerData::SourceReplaced, 21},
             DataCase{ContainerData::AudioSwitched, 176},
         }) {
        EXPECT_EQ(NumberOf(c.name), c.number);
    }
    // These are checked one by one, a run from 0 to 3 without a gap; swapping two names would keep
    // the run whole but fail here.
    EXPECT_EQ(NumberOf(SocketEvent::BlockReplyFlags), 0);
    EXPECT_EQ(NumberOf(SocketEvent::BytesArrived), 1);
    EXPECT_EQ(NumberOf(SocketEvent::PacketArrived), 2);
    EXPECT_EQ(NumberOf(SocketEvent::CallRequest), 3);
}

// Texts whose words are alike are where a name lands on its neighbour's number.
TEST(ProtocolNamesTest, TextNamesGiveTheirTexts) {
    // Ties a name to its number and that number to its words, so a failure tells which of the two
    // links moved.
    struct Case {
        TextId id;
        int32_t number;
        const char* text;
    };
    // The pairs differ in little: OK is 6011 and ok is 6338, the creating text with a colon is
    // 6253 and the one without is 6284. Blanks at the end belong to the text and are compared, as
    // in "main " for 6182.
    for (const Case& c : {
             Case{TextId::Message, 6009, "Message"},
             Case{TextId::OK, 6011, "OK"},
             Case{TextId::OkLower, 6338, "ok"},
             Case{TextId::SaveChange, 6013, "Save Change"},
             Case{TextId::SaveChangeQuestion, 6014, "Save change? "},
             Case{TextId::Main, 6033, "Main"},
             Case{TextId::MainLower, 6182, "main "},
             Case{TextId::ZoomIn, 6134, "Zoom In"},
             Case{TextId::ZoomInTool, 6398, "ZoomIn"},
             Case{TextId::ProblemCreatingColon, 6253, "There was a problem creating: "},
             Case{TextId::ProblemCreating, 6284, "There was a problem creating"},
             Case{TextId::ProblemOpeningColon, 6254, "There was a problem opening: "},
             Case{TextId::ProblemOpening, 6285, "There was a problem opening"},
             Case{TextId::ErrorReadingFromFile, 6355, "Error Reading from File"},
             Case{TextId::WarningMessage, 6394, "Warning Message"},
             Case{TextId::UnableToConnectTo, 6391, "Unable to connect to: "},
             Case{TextId::Fat32TruncatesTo4GB, 6403,
                  "The FAT32 file system does not support file sizes greater than 4GB. The file "
                  "you save will be truncated to a 4GB file."},
         }) {
        SCOPED_TRACE(c.number);
        // The number alone would not show a text put in the wrong row of the table, and the text
        // alone would not show which number was used, so both are checked.
        EXPECT_EQ(static_cast<int32_t>(c.id), c.number);
        // Expects the table's own words, so no text provider may be set while this test runs.
        EXPECT_EQ(GetResText(c.id), c.text);
    }
}

} // namespace
