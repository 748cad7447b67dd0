// The time schedules in the console: the runner's view of the application (alarm states,
// active list, the map view's icons and counters).

#include "console/app/CMor3App.h"

#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/AlarmCounters.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CSite.h"

namespace {

// Adapter through which a CTimeScheduleRunner works on the running application. It stores nothing
// but a reference, so the CMor3App must outlive the runner that owns this host.
class AppScheduleHost final : public ScheduleRunnerHost {
public:
    explicit AppScheduleHost(CMor3App& app) : m_app(app) {}

    mor::devices::AlarmStateTable& AlarmStates() override { return m_app.AlarmStates(); }
    int KeypadCount() const override { return m_app.KeypadCount(); }
    void AddActiveAlarm(int point) override { m_app.AddActiveAlarm(point); }
    // False means there was no map view and the list was left alone; true does not tell whether
    // the point was on the list.
    bool RemoveActiveAlarm(int point) override {
        if (!m_app.MapView()) {
            return false;
        }
        m_app.RemoveActiveAlarm(point);
        return true;
    }
    // The range test comes before the cast to uint16_t: point 65536 would otherwise wrap to 0 and
    // redraw another site's icon.
    void RedrawAlarm(int point) override {
        CLocatorView* view = m_app.MapView();
        CLocatorDoc* doc = m_app.Document();
        if (!view || !doc || point < 0 || point > 0xFFFF) {
            return;
        }
        if (const auto* site =
                dynamic_cast<const CSite*>(doc->m_AlarmSites.Get(static_cast<uint16_t>(point)))) {
            view->InvalidateSite(site, 0);
        }
    }
    std::atomic<int>& ShuntedCount() override { return NoOfShuntedAlarms(); }
    std::atomic<int>& AcknowledgedCount() override { return NoOfAckedAlarms(); }

private:
    CMor3App& m_app;
};

} // namespace

// The runner takes ownership of the host, while both refer back to this application.
std::unique_ptr<CTimeScheduleRunner> CMor3App::MakeScheduleRunner() {
    return std::make_unique<CTimeScheduleRunner>(*this, std::make_unique<AppScheduleHost>(*this),
                                                 0);
}
