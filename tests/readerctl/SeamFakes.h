/*
 * Gives each seam interface a base that can be created as it is, so a test fake overrides only the
 * functions it cares about. Commands drop their arguments, and queries mostly return a fixed
 * answer such as false, null, 0 or an empty vector. A command therefore usually has no effect on a
 * later query, and a test that needs the two to agree overrides both. The exceptions are the
 * search windows, which remember whether the results were opened, the play state of the link
 * neighbours, and the functions that forward to another call or read outside state.
 */
#pragma once
// Test bases for the seams of the control: each function the interface leaves to its
// implementation does here what a test that does not look at it wants, nothing or the
// plain answer; a test fake derives from one and overrides what it records.

#include "readerctl/core/AlarmCallWindows.h"
#include "readerctl/core/BrowseWindows.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/DomeConsole.h"
#include "readerctl/core/ExportWindow.h"
#include "readerctl/core/MobileCallHandler.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/RecordSources.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/UnitImageRecording.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/ImagePackets.h"
#include "readerctl/unitlink/UnitLinkNeighbours.h"
#include "readerctl/unitlink/UnitPacketReader.h"
#include "readerctl/unitlink/clsSocketsDLL.h"

namespace mor::readerctl {

// LoadListener does not change what ListenerLoaded says: it stays false, so code that loads the
// listener on demand will ask for it again each time.
class FakeAlarmCallWindows : public AlarmCallWindows {
public:
    bool ListenerLoaded() const override { return false; }
    void LoadListener() override {}
    void UnloadListener() override {}
    void CloseAllDownloads() override {}
};

// Reports neither a text log nor a disk view, even after ShowDiskView. Code that checks first
// takes its path without these windows; a test of the other path overrides the two queries.
class FakeBrowseWindows : public BrowseWindows {
public:
    bool HasAtmTextLog() const override { return false; }
    void AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                    uint32_t unitTime, uint8_t camera) override {
        (void)text;
        (void)disk;
        (void)block;
        (void)field;
        (void)unitTime;
        (void)camera;
    }
    void ClearAtmTextLog() override {}
    void SetPlayMarker(int32_t block) override { (void)block; }
    bool HasDiskView() const override { return false; }
    void NewDataFlags(uint8_t flags) override { (void)flags; }
    void SetRecordMarker(int32_t position) override { (void)position; }
    void ShowDiskView() override {}
    void SetPlayMarkerToEnd() override {}
};

class FakeDisplayService : public DisplayService {
public:
    // The layout comes by reference, so an implementation may change it; this one leaves the
    // caller's value as it was.
    void LayoutScreens(int32_t& layout) override { (void)layout; }
    // True for any input, an empty field included, so the caller goes on as after a successful
    // draw. Override it to test the other branch.
    bool DrawWaveletField(std::span<const uint8_t> field, std::string_view text,
                          uint8_t quality) override {
        (void)field;
        (void)text;
        (void)quality;
        return true;
    }
    void DrawTimeStamp() override {}
    void DrawEventFlags(uint8_t camera, uint8_t code) override {
        (void)camera;
        (void)code;
    }
    void DrawQualityMark(uint8_t camera, uint8_t quality) override {
        (void)camera;
        (void)quality;
    }
    void DrawCameraNumber(int16_t layout) override { (void)layout; }
    void DrawCornerText(std::string_view text) override { (void)text; }
    void EraseBorder() override {}
    void NewSource() override {}
};

class FakeDomeConsole : public DomeConsole {
public:
    void RemoteSendPtz(std::span<const uint8_t> data) override { (void)data; }
    // An empty vector on each call, so there is never a command to pass on, and a loop that takes
    // commands until none is left ends at once.
    std::vector<uint8_t> TakeDomeCommand() override { return {}; }
    std::vector<uint8_t> TakeMouseTrackCommand() override { return {}; }
    void ConnectionChanged() override {}
    bool SteeringReady() const override { return false; }
    void ResetSteering() override {}
    void SetFullScreenCamera(uint8_t camera) override { (void)camera; }
};

class FakeExportWindow : public ExportWindow {
public:
    // Null, so callers see an export window without a database. A test that needs one returns its
    // own object, for instance one derived from FakeMobileUnitDatabase.
    MobileUnitDatabase* ExportDatabase() override { return nullptr; }
    // The same 0 for each block; the number does not count up from one image to the next.
    int32_t NewImage(int32_t block) override {
        (void)block;
        return 0;
    }
    void NewBlock(std::span<const uint8_t> data) override { (void)data; }
    void LinkEnded() override {}
};

class FakeMobileCallHandler : public MobileCallHandler {
public:
    void ShowCallerList() override {}
    // Succeeds without looking at the sockets object, so a null pointer will do here. Ownership of
    // it is not taken.
    Result<void> HandleIncomingCall(int32_t requestId, clsSocketsDLL* sockets) override {
        (void)requestId, (void)sockets;
        return Ok();
    }
};

// Touches no file: creating or opening a database returns 0 whatever the path, and added rows and
// properties are dropped, not kept for reading back. A test that looks at the rows has to collect
// them in its own AddToDatabase.
class FakeMobileUnitDatabase : public MobileUnitDatabase {
public:
    int32_t CreateNewDatabase(const std::string& path) override {
        (void)path;
        return 0;
    }
    int32_t OpenDatabase(const std::string& path, const std::string& table,
                         bool readOnly) override {
        (void)path, (void)table, (void)readOnly;
        return 0;
    }
    void CloseDatabase() override {}
    int32_t AddCameraTitles(std::span<const uint8_t> data) override {
        (void)data;
        return 0;
    }
    void AddCallInfo(const std::string& badge) override { (void)badge; }
    int32_t AddToDatabase(const MobileUnitRow& row) override {
        (void)row;
        return 0;
    }
    void SetDatabaseProperty(const std::string& name, const std::string& value) override {
        (void)name, (void)value;
    }
};

// The same end value in both directions, with no position kept, so stepping forward and back
// leaves nothing to undo.
class FakeRecordSources : public RecordSources {
public:
    RecordStepEnd NextRecord() override { return RecordStepEnd::None; }
    RecordStepEnd PreviousRecord() override { return RecordStepEnd::None; }
};

// Stays invisible after Show and keeps none of the hits added to it. BlockUpdate and FreeUpdate
// need not be paired here, so a test of their pairing has to count the calls itself.
class FakeFileSearchResultsWindow : public FileSearchResultsWindow {
public:
    bool Visible() const override { return false; }
    void Show() override {}
    void ClearList() override {}
    void Init60D() override {}
    void SetParent(const std::string& parent) override { (void)parent; }
    void BlockUpdate() override {}
    void Add60DItem(const RawSearchHit& hit) override { (void)hit; }
    void FreeUpdate() override {}
    void SelectFirstItem() override {}
};

class FakeSearchProgressWindow : public SearchProgressWindow {
public:
    void ShowQuick(int16_t delayMs) override { (void)delayMs; }
    void UpdateProgressbar(int16_t value) override { (void)value; }
};

// Remembers only whether the results window has been opened. Before the first OpenFileSearch60D
// the find function returns null; from then on both functions lead to the same member object.
// Nothing here sets the flag back, so the window counts as open for the rest of the fake's life.
class FakeSearchWindows : public SearchWindows {
public:
    FileSearchResultsWindow& OpenFileSearch60D(bool& created) override {
        // Read before the flag is set: the first call reports created as true, each later one as
        // false. With the two lines swapped it would be false from the start.
        created = !m_resultsMade;
        m_resultsMade = true;
        // Refers to a member, so the reference is valid only as long as this fake lives.
        return m_nullResults;
    }
    FileSearchResultsWindow* FindFileSearch60D() override {
        return m_resultsMade ? &m_nullResults : nullptr;
    }
    // Always the same progress window, with no record of it being opened or closed; unlike the
    // results window there is no flag to consult.
    SearchProgressWindow& OpenSearchProgress60D() override { return m_nullProgress; }
    void CloseSearchProgress60D() override {}
    void UnloadRetailSearch() override {}
    void ClearEventSearchResults() override {}
    void Yield() override {}
    void ShowUnitSearchResults() override {}
    void UnitSearchProgress(uint8_t percent) override { (void)percent; }
    void CloseUnitSearchProgress() override {}

private:
    bool m_resultsMade = false;
    FakeFileSearchResultsWindow m_nullResults;
    FakeSearchProgressWindow m_nullProgress;
};

class FakeUnitImageRecording : public UnitImageRecording {
public:
    // With no record file open, callers that check first skip recording. RecordImage may still be
    // called directly and drops the image.
    bool RecordFileOpen() const override { return false; }
    void RecordImage(const UnitImage& image, bool singleCameraLayout) override {
        (void)image, (void)singleCameraLayout;
    }
    void AddRecordFileCameraTitles(std::span<const uint8_t> titleBlock) override {
        (void)titleBlock;
    }
    void ReleaseRecordDatabase() override {}
};

// Accepts the three calls in any order and any number of times, as it has no address book or
// connection whose state could matter.
class FakeUnitLinkService : public UnitLinkService {
public:
    void CreateAddressBook() override {}
    void ReleaseAddressBook() override {}
    void TearDownConnection() override {}
};

class FakeUnitReplyHandlers : public UnitReplyHandlers {
public:
    // False for every packet, so the caller sees it as not handled, whatever its content. The
    // variant with audio below answers the same.
    bool HandleImagePacket(std::span<const uint8_t> data) override {
        (void)data;
        return false;
    }
    bool HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) override {
        (void)data, (void)source;
        return false;
    }
    void HandleVideoFormat(std::span<const uint8_t> data) override { (void)data; }
    void RefreshTimeOverlay() override {}
    void DiskMap(std::span<const uint8_t> data) override { (void)data; }
    void MobileDiskMap(std::span<const uint8_t> data) override { (void)data; }
    void DiskList(std::span<const uint8_t> data) override { (void)data; }
    void SearchResults(std::span<const uint8_t> data) override { (void)data; }
    void SearchProgress(uint8_t percent) override { (void)percent; }
    void UnitLogFile(std::span<const uint8_t> data) override { (void)data; }
    void WalletFile(std::span<const uint8_t> data) override { (void)data; }
    // No clip recording, no export database and no record file: the three state queries of this
    // class all say false, so by default the caller's branches for saving data are not taken.
    bool ClipRecording() const override { return false; }
    void SaveClipBlock(std::span<const uint8_t> data) override { (void)data; }
    void LinkEnded() override {}
    void RequestTimedOut() override {}
    void ExportBlock(std::span<const uint8_t> data) override { (void)data; }
    bool ExportDatabaseOpen() const override { return false; }
    void ExportImage(int32_t block) override { (void)block; }
    bool RecordFileOpen() const override { return false; }
    void AddRecordFileCameraTitles(std::span<const uint8_t> data) override { (void)data; }
    void ReleaseRecordDatabase() override {}
    void PlayFromEntry(int32_t entry) override { (void)entry; }
    void EndOfPlay() override {}
    void ForgetLastBlockShown() override {}
    // Not a fixed answer: it reads the playing flag from CurrentPlay() on every call, so the
    // result follows that state. PlayFromEntry and EndOfPlay above do not touch it.
    bool Playing() const override { return CurrentPlay().playing; }
    void StepOneField(bool forward) override { (void)forward; }
};

class FakeUnitRequests : public UnitRequests {
public:
    // Never pending and never connecting, even right after a send, so a test can issue several
    // requests in a row without being held back by these two checks.
    bool RequestPending() const override { return false; }
    bool BusyConnecting() const override { return false; }
    void ArmRequestTimeout(int32_t intervalMs) override { (void)intervalMs; }
    // Forwards through the virtual call, so a test fake that overrides only ArmRequestTimeout sees
    // both kinds of wait: ArmReplyWait(500) arrives there as 500. Override both to tell them
    // apart.
    void ArmReplyWait(int32_t intervalMs) override { ArmRequestTimeout(intervalMs); }
    void SendUnitCommand(int16_t code, int32_t param1, int32_t param2) override {
        (void)code;
        (void)param1;
        (void)param2;
    }
    void SendPreparedRequest(int16_t direction) override { (void)direction; }
    void SendDiscoveryRequest() override {}
};

// Drops each call without a record. UpdateSearchProgress takes the percentage as it comes, with no
// check of its range.
class FakeDiskNeighbours : public DiskNeighbours {
public:
    void Stop_Play() override {}
    void Field_Advance() override {}
    void PlayFromEntry(int32_t entry) override { (void)entry; }
    void ShowDiskView() override {}
    void UpdateSearchProgress(int16_t percent) override { (void)percent; }
    void ShowSearchResults() override {}
};

class FakeLiveImageControl : public LiveImageControl {
public:
    // A fixed code: TakeVideoStandard does not change it, so a test that switches standards has to
    // store the code and return it itself.
    uint8_t VideoStandardCode() const override { return 10; }
    void TakeVideoStandard(uint8_t code) override { (void)code; }
    int32_t PlayCamera() const override { return 0; }
    bool ReportBlockAndField() const override { return false; }
    void PositionPlayPointer(int32_t entry) override { (void)entry; }
    void EndOfPlay() override {}
    // The three getters hand out members of this object, so a caller always gets a usable
    // reference, and the same one each time. To watch the calls made through one, override its
    // getter and return a recording fake.
    BrowseWindows& Browse() override { return m_noBrowse; }
    UnitImageRecording& Recording() override { return m_noRecording; }
    ExportWindow& Export() override { return m_noExport; }
    void ShowMessage(const std::string&, const std::string&) override {}

private:
    FakeBrowseWindows m_noBrowse;
    FakeUnitImageRecording m_noRecording;
    FakeExportWindow m_noExport;
};

class FakeUnitLinkNeighbours : public UnitLinkNeighbours {
public:
    void HandleRemoteRequest(const std::vector<uint8_t>& frame) override { (void)frame; }
    void DiskViewDataFlags(uint8_t flags) override { (void)flags; }
    // Returns 1 for any number, an empty one included, without dialling.
    int16_t DialNumber(const std::string& number) override {
        (void)number;
        return 1;
    }
    // Returns at once, so tests do not spend the seconds asked for.
    void WaitAWhile(int16_t seconds) override { (void)seconds; }
    void HangUp() override {}
    std::string DialUpRemoteAddress() override { return "1.1.1.1"; }
    // The one command here that changes state. StartPlayForward does not set the flag again, so a
    // test that starts from playing sets it directly.
    void StopPlaying() override { playing = false; }
    bool Playing() const override { return playing; }
    // Public, so a test can set it before the call and check it afterwards; false until then.
    bool playing = false;
    void HideSelectionFrame() override {}
    void ResetConnectionTables() override {}
    void ResetActivitySearch() override {}
    void ClearAtmLog() override {}
    void CloseConnectionWindows() override {}
    void CloseRecordDatabases(uint8_t unitKind) override { (void)unitKind; }
    void ClearPicture() override {}
    void StartPlayForward() override {}
};

// Drops what a packet reader reports. A test of the reader derives from it and records the
// callbacks it expects, leaving the others silent.
class FakeUnitPacketSink : public UnitPacketSink {
public:
    void GenericEvent(int16_t number, uint8_t value) override { (void)number, (void)value; }
    void GenericEventLong(int16_t number, int32_t value) override { (void)number, (void)value; }
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        (void)messageClass, (void)messageType, (void)data;
    }
    void CommandReceived(const std::vector<uint8_t>& frame) override { (void)frame; }
};

// Shares several callback names with FakeUnitPacketSink but implements a separate interface, so
// neither can be passed in place of the other. No callback sends or closes anything in reply, so a
// test sees only what the sockets object does by itself.
class FakeSocketsDLLEvents : public clsSocketsDLLEvents {
public:
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        (void)messageClass, (void)messageType, (void)data;
    }
    void CommandReceived(const std::vector<uint8_t>& byteArray) override { (void)byteArray; }
    void RemoteConnected(const std::string& remoteHost) override { (void)remoteHost; }
    void WinsockError(int16_t errorCode, const std::string& errorText,
                      const std::string& errorProcedure) override {
        (void)errorCode, (void)errorText, (void)errorProcedure;
    }
    void Timeout(const std::string& direction) override { (void)direction; }
    void SendCompleted() override {}
    void ReceiveBegin() override {}
    void ReceiveCompleted() override {}
    void GenericEvent(int16_t number, uint8_t value) override { (void)number, (void)value; }
    void GenericEventLong(int16_t number, int32_t value) override { (void)number, (void)value; }
};

} // namespace mor::readerctl
