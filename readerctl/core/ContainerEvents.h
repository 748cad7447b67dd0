#pragma once
// The numbered notices the control raises to its container, named by what each tells it. The
// numbers are the container's: it reads them off GenericCommand, GenericStringCommand and
// GenericStringDataCommand, so a number here never changes. VidmoraEvents takes these names
// directly; NumberOf gives the plain number where an interface carries one.

#include <cstdint>
#include <type_traits>

namespace mor::readerctl {

template <typename E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> NumberOf(E value) {
    return static_cast<std::underlying_type_t<E>>(value);
}

// GenericCommand(Command).
enum class ContainerCommand : int16_t {
    LinkLost = 0,       // the socket failed; the link is gone
    FileOpened = 1,     // a file without a block map (database, bare raw file) is open
    BlockMapOpened = 2, // a block map came with the source: a clip's header, a unit's map
    PlayForward = 3,
    PlayReverse = 4,
    PlayFastForward = 5,
    PlayFastReverse = 6,
    Resumed = 7,
    Paused = 8,
    SourceOpened = 10,   // a unit, a listen socket or the alarm monitor is ready
    DisplayCleared = 11, // the picture was cleared; play stopped or is about to move
    LinkClosed = 12,     // the unit closed the link
    LiveMode = 15,
    PlaybackMode = 16,
    SingleViewShown = 17,       // after a cell's camera fills the picture
    PlayPointChosen = 18,       // a browse window chose the camera or place that plays
    SingleViewChanging = 19,    // before a cell's camera fills the picture
    ConnectingToAlarmSite = 20, // the address follows as ContainerText::ConnectAddress
    DialUpBusy = 21,            // a dialled-up line is in use
    AlarmPlayClosed = 22,
    AlarmPlayStarted = 23,   // listening for a unit's call
    PlayPositionMoved = 24,  // a jump or a search moves the play position
    DialUpDataArriving = 26, // bytes arrive over a dialled-up link
    DomeLiveMode = 27,       // live mode with dome steering
    DomePlaybackMode = 28,   // playback mode with dome steering
    MenuBlockSent = 29,      // the menu block upload is done
    AdvancedSearchShown = 30,
    SearchStarted = 31, // a search of the open file or database begins
    RetailSearchClosed = 32,
    RetailSearchShown = 33,
    ZoomBoxEnded = 34,   // a zoom box ended or was cancelled
    NoAudioOutput = 130, // no audio output could be made
    AlarmMonitorClosed = 131,
};

// GenericStringCommand(Command, str).
enum class ContainerText : int16_t {
    Snapshot = 0,         // a snapshot's name, or "Disk Full"
    RecordingRunning = 1, // a record file opened or recording resumed
    RecordingClosed = 2,
    RecordingPaused = 3,
    FieldText = 4,         // the ATM/POS text of the field shown
    PlayPositioned = 6,    // play was put at a new position
    ConnectAddress = 7,    // the alarm site's address to connect to
    UnitDescription = 102, // a unit's description text
    UnitDescriptionOpen = 103,
    UnitDescriptionClose = 104,
};

// GenericStringDataCommand(Command, str, val1, val2, val3), and the question form
// AskStringDataCommand where the container answers in the values.
enum class ContainerData : int16_t {
    WindowPlace = 0,        // asks a window's saved left and top (str the window's name)
    SaveWindowPlace = 1,    // a window's name, left, top and state to keep
    SingleViewCamera = 2,   // val1 the camera a search shows alone
    SourceKind = 3,         // val1 a raw file's block kind or the unit's kind, val2 its cameras
    ActivityGridWanted = 4, // str "Activity Grid", val1 the camera
    ShowHelp = 5,           // val1 the help context
    MenuOptions = 6,        // the settings' menu options
    OemOption = 7,          // val1 the OEM setting
    ModelFirstGroup = 8,    // val1 1 for a unit model of the first group
    AudioState = 9,         // val1 0 no audio, 1 audio on, 2 muted
    ReadSetting = 10,       // str the key, val1 and val2 its default
    SaveSetting = 11,       // str the key, val1 the value
    AlarmDatabase = 12,     // str the alarm database's name
    DatabaseKind = 15,      // val1 1 for a recording database, 0 for a mobile unit's
    ShowSearch = 16,        // str "ShowSearch", val1 and val2 the time span
    UnitTypeFlag = 20,      // val1 the unit's type flag
    SourceReplaced = 21,    // a new unit link closed what the earlier source had open
    AudioSwitched = 176,    // val1 1 audio switched on, 0 off
};

// GenericEvent/GenericEventLong(number, value) of the socket holder to its owner.
enum class SocketEvent : int16_t {
    BlockReplyFlags = 0, // value the head flags of a 2 MiB block reply that follows
    BytesArrived = 1,    // value the bytes of an arrival that carries packet bytes
    PacketArrived = 2,   // value the payload size of a whole packet
    CallRequest = 3,     // value the request id of a call on the call port
};

} // namespace mor::readerctl
