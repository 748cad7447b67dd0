#include "console/document/CLocatorDoc.h"

#include "console/site/CSite.h"

#include <algorithm>
#include <utility>

namespace {

std::atomic<CLocatorDoc*> g_locatorDoc{nullptr};

std::function<bool()>& LoggedInQuery() {
    static std::function<bool()> query;
    return query;
}

// Changed only under the alarm lock; read without it.
std::atomic<int> g_noOfActiveAlarms{0};

} // namespace

std::atomic<int>& BlinkPauseCount() {
    // One for the process: shared by the GUI thread and the blink thread.
    static std::atomic<int> value{0};
    return value;
}

mor::win::CCriticalSection& AlarmLock() {
    // Never destroyed: a thread that raises an alarm during exit still finds it.
    static auto* lock = new mor::win::CCriticalSection;
    return *lock;
}

CLocatorDoc* GetLocatorDoc() {
    return g_locatorDoc.load();
}

void SetLocatorDoc(CLocatorDoc* doc) {
    g_locatorDoc.store(doc);
}

void SetLoggedInQuery(std::function<bool()> query) {
    LoggedInQuery() = std::move(query);
}

CLocatorDoc::CLocatorDoc() {
    MapDocumentCommands();
}

CLocatorDoc::~CLocatorDoc() {
    {
        // Under the alarm lock, where the other threads look the document up; and only when
        // it is this one, so closing a second document leaves the first reachable.
        mor::win::CSingleLock lock(AlarmLock());
        CLocatorDoc* self = this;
        g_locatorDoc.compare_exchange_strong(self, nullptr);
    }
    DeleteAllObjects();
}

BOOL CLocatorDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return FALSE;
    }
    // A new document is whole by definition: saving it is the operator's choice.
    m_fileWhole.fill(true);
    return TRUE;
}

void CLocatorDoc::DeleteContents() {
    CollectionChange change(*this);
    // Every view lets go of the sites it points at before they are deleted.
    UpdateAllViews(nullptr, kContentsGoingHint, nullptr);
    DeleteAllObjects();
    CDocument::DeleteContents();
}

void CLocatorDoc::DeleteAllObjects() {
    // Collected first, deleted after: a site held by a map's list and by a document map, or
    // listed twice, is deleted once.
    PruneWithheld();
    std::vector<CObject*> owned =
        OwnedObjects(static_cast<IconicFileCollections&>(*this), m_Recorders);
    for (CObject* object : WithheldObjects()) {
        owned.push_back(object);
    }
    m_Withheld = WithheldSites{};
    m_bWithheldRestored = false;
    m_FunctionNames.RemoveAll();
    m_Macros.RemoveAll();
    const std::function<bool()>& loggedIn = LoggedInQuery();
    if (loggedIn && loggedIn()) {
        ClearActiveAlarms();
    }
    for (CObject* object : OwnedObjects(static_cast<UserFileCollections&>(*this))) {
        owned.push_back(object);
    }
    for (CObject* object : OwnedObjects(static_cast<NonIconicFileCollections&>(*this))) {
        owned.push_back(object);
    }
    ForgetRunTimePointers();
    DeleteObjects(std::move(owned));

    m_AlarmSites.RemoveAll();
    m_OffMapAlarms.RemoveAll();
    m_Cameras.RemoveAll();
    m_AuxSites.RemoveAll();
    m_Switchers.RemoveAll();
    m_Responses.RemoveAll();
    m_Schedules.RemoveAll();
    m_ScheduleGroups.RemoveAll();
    m_Plans.RemoveAll();
    m_Keypads.RemoveAll();
    m_MonitorScreen.RemoveAll();
    m_MonitorScreen.m_Recorders.clear();
    m_CameraTitles.RemoveAll();
    m_Users.RemoveAll();
    m_AlarmToAuxSite.clear();
    m_Recorders.clear();
    m_MapPlans.clear();
    m_repairs.clear();
    // Emptied collections must not be saved over the files they came from.
    m_fileWhole.fill(false);
}

void CLocatorDoc::ForgetRunTimePointers() {
    m_pNewSite = nullptr;
    m_pCurrentMap = nullptr;
    m_pLiveCamera = nullptr;
    m_pCurrentAuxSite = nullptr;
    m_pCurrentUser = nullptr;
    m_pCurrentList = nullptr;
    m_pCurrentButtons = nullptr;
}

int CLocatorDoc::AddActiveAlarm(uint16_t alarm) {
    mor::win::CSingleLock lock(AlarmLock());
    if (std::find(m_ActiveAlarms.begin(), m_ActiveAlarms.end(), alarm) != m_ActiveAlarms.end()) {
        return 0;
    }
    m_ActiveAlarms.Add(alarm);
    g_noOfActiveAlarms.fetch_add(1);
    return 1;
}

int CLocatorDoc::RemoveActiveAlarm(uint16_t alarm) {
    mor::win::CSingleLock lock(AlarmLock());
    const auto found = std::find(m_ActiveAlarms.begin(), m_ActiveAlarms.end(), alarm);
    if (found == m_ActiveAlarms.end()) {
        return 0;
    }
    m_ActiveAlarms.RemoveAt(static_cast<int>(found - m_ActiveAlarms.begin()));
    if (g_noOfActiveAlarms.load() > 0) {
        g_noOfActiveAlarms.fetch_sub(1);
    }
    return 1;
}

int CLocatorDoc::IsActiveAlarm(uint16_t alarm) const {
    // Under the lock too: the serial thread may be growing the array meanwhile.
    mor::win::CSingleLock lock(AlarmLock());
    return std::find(m_ActiveAlarms.begin(), m_ActiveAlarms.end(), alarm) != m_ActiveAlarms.end()
               ? 1
               : 0;
}

std::vector<uint16_t> CLocatorDoc::ActiveAlarms() const {
    mor::win::CSingleLock lock(AlarmLock());
    return std::vector<uint16_t>(m_ActiveAlarms.begin(), m_ActiveAlarms.end());
}

void CLocatorDoc::ClearActiveAlarms() {
    mor::win::CSingleLock lock(AlarmLock());
    m_ActiveAlarms.RemoveAll();
}

int CLocatorDoc::NoOfActiveAlarms() {
    return g_noOfActiveAlarms.load();
}

void CLocatorDoc::ResetNoOfActiveAlarms() {
    SetNoOfActiveAlarms(0);
}

void CLocatorDoc::SetNoOfActiveAlarms(int count) {
    mor::win::CSingleLock lock(AlarmLock());
    g_noOfActiveAlarms.store(std::max(count, 0));
}

CLocatorDoc::CollectionChange::CollectionChange(CLocatorDoc& doc) : m_doc(doc) {
    ++m_doc.m_nChangeDepth;
}

CLocatorDoc::CollectionChange::~CollectionChange() {
    if (--m_doc.m_nChangeDepth == 0 && m_doc.m_collectionsChanged) {
        m_doc.m_collectionsChanged(m_doc);
    }
}

void CLocatorDoc::SetCollectionsChangedHandler(std::function<void(const CLocatorDoc&)> handler) {
    m_collectionsChanged = std::move(handler);
}

bool CLocatorDoc::IsFileWhole(DataFileKind kind) const {
    const auto index = static_cast<size_t>(kind);
    return index < m_fileWhole.size() && m_fileWhole[index];
}
