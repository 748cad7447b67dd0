/*
 * Builds the control's search objects and ties them to playback, display and the unit link through
 * lambdas. Requests go out through these hooks, and a found position comes back through them as a
 * jump in playback. The lambdas capture the control and read its state when they run, so a link or
 * file that changes later is seen without attaching again. The control must therefore outlive the
 * objects that hold them.
 */
#include "readerctl/control/Vidmora.h"

#include "readerctl/browse/Searches.h"

namespace mor::readerctl {

// The order matters: the file search takes a reference to the search windows, so those are made
// first. The runFileSearch hook uses m_fileSearch, which does not exist until further down, so it
// must not run before this method has made it.
void Vidmora::AttachSearches() {
    SearchesControl hooks;
    hooks.jumpTo = [this](int32_t block, int32_t field, bool exact) {
        m_playback->JumpTo(block, field,
                           exact ? Playback::JumpKind::ExactField : Playback::JumpKind::BlockEdge);
    };
    // The raw file's reader shows the new position without waiting for its queued sound.
    hooks.fileJumped = [this] { m_playback->FileReaderJumped(); };
    // Nothing is drawn here; setting the last stamp time to -1 is how the redraw is asked for.
    hooks.redrawTimeStamp = [this] { m_display->Layout().LastStampTime = -1; };
    hooks.stopPlay = [this] { m_playback->Stop_Play(); };
    // The null test comes first, so with no link the answer is simply false.
    hooks.dialUpLink = [this] { return Link() != nullptr && Link()->UseDialUp == "1"; };
    hooks.runFileSearch = [this] { m_fileSearch->SearchRecordedFile(); };
    hooks.openFileName = [this] { return m_playback->OpenFileName; };
    // The retail dialog searches the recorder's database being played, not a record file.
    hooks.database = [this] { return Source().rdbSource ? m_dbcls.get() : nullptr; };
    // ResetActivitySearch clears this flag, so a new link starts with the alarm search off.
    hooks.alarmSearchWanted = [this] { return m_unitLink->Requests().AlarmSearch; };
    auto searches = std::make_unique<Searches>(*this, std::move(hooks));
    // The plain pointer is taken before the move, which leaves the local empty. m_searchWindows
    // owns the object and m_searches points at the same one, so the two must be replaced together.
    m_searches = searches.get();
    m_searchWindows = std::move(searches);
    RecordedFilePlay play;
    play.openFile = [this]() -> std::optional<RecordedFileReader> {
        // The file search gets no reader unless a raw recorded file is open and has a handle; a
        // database being played gives none. The reader is made on each call with the block count
        // of that moment.
        if (!Source().open || Source().kind != SourceKind::RawFile ||
            !m_playback->RecordedFileHandle) {
            return std::nullopt;
        }
        return ReaderOfFile(m_playback->RecordedFileHandle, CurrentPlay().blockCount);
    };
    // A time found exactly plays as a chosen search result does, that very field.
    play.playFoundField = [this](int32_t block, uint8_t field, uint8_t camera) {
        m_searches->SearchResults_PositionPlayPointer(block, field, 0, camera,
                                                      Searches::PointerJump::ExactField);
    };
    play.playNearest = [this](int32_t block, int32_t field) {
        // The jump comes first, so that the container hears of the cleared display and the moved
        // position when play already stands at the new place.
        m_playback->JumpTo(block, field, Playback::JumpKind::ExactField);
        Raise().GenericCommand(ContainerCommand::DisplayCleared);
        Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
        Raise().GenericStringCommand(ContainerText::PlayPositioned, "");
        m_display->Layout().LastStampTime = -1;
    };
    m_fileSearch = std::make_unique<RecordedFileSearch>(Raise(), *m_searchWindows, std::move(play));
    ContainerSearchPlay unitPlay;
    unitPlay.stepForward = [this] { m_playback->StepOneField(true); };
    unitPlay.jumpTo = [this](int32_t block, int32_t field) {
        m_playback->JumpTo(block, field, Playback::JumpKind::BlockEdge);
    };
    unitPlay.playing = [] { return CurrentPlay().playing; };
    unitPlay.oneCameraShown = [this] { return m_display->Layout().SingleView == 1; };
    unitPlay.setPlayCamera = [this](int32_t camera) { (void)m_playback->SetPlayCamera(camera); };
    m_containerSearch = std::make_unique<ContainerSearch>(*this, std::move(unitPlay));
    // Set here because the windows are built before the file search. It lets them turn a unit time
    // into a position in the open file.
    m_searches->goToFilePosition = [this](uint32_t unitTime) {
        return m_fileSearch->GoToFilePosition(unitTime);
    };
    m_commands.Add(m_searches->Commands());
    m_sourceHandlers.Add(m_searches->SourceCommands());
}

} // namespace mor::readerctl
