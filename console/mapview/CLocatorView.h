#pragma once
// The site-map view: the view of the map template (CLocatorDoc in a CPlanWnd). It shows the
// current map's picture, owns the view timer (id 4, every 300 ms) that drives the console's
// periodic work, and the alarm blink thread.
//
// This is the view as start-up needs it: created by the template, laid out for one screen,
// drawing the current map's picture, ticking its timer, and running a blink thread that ends
// when the view goes. Icons, alarm marks, the mouse and the commands come with their own
// operations.

#include "platform/afx/ScrollView.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WorkerThread.h"

#include <atomic>
#include <string>

class BlinkWorkerHost;
class CLocatorDoc;

// Ticks of the view timer.
extern std::atomic<int> ViewTickCount;
// The alarms in the Shunted state: raised by a shunt, lowered by arm and standby, and set to
// what the state words hold when a login clears them.
extern std::atomic<int> NoOfShuntedAlarms;

class CLocatorView : public CScrollView {
public:
    static constexpr UINT_PTR kTimerId = 4;
    // The blink thread's cycle, and its cycle while programming mode is on.
    static constexpr unsigned kBlinkCycleMs = 200;
    static constexpr unsigned kBlinkPausedCycleMs = 1000;

    CLocatorView();
    ~CLocatorView() override;

    CLocatorDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT* lpCreateStruct) override;
    void OnDestroy() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;

    // Starts the blink thread with the application as its host (none in a program without
    // one); 1 when it runs, else 0.
    int StartBlinkThread();
    // The same with the given host, which must outlive the thread (the view joins it).
    int StartBlinkThread(BlinkWorkerHost* host);
    bool BlinkThreadRunning() const { return m_pBlinkThread.IsRunning(); }

    std::string m_strMapPicture;
    CRect m_rcClient;
    CRect m_rcPicture;
    std::atomic<int> m_bStopBlink{0};
    std::string m_strWndClass;
    int m_bAlarmDiag = 0;

private:
    void LoadMapPicture();
    // The thread's procedure: it reaches the rest of the console only through `host`.
    void DoBlink(BlinkWorkerHost* host, mor::win::CEvent& stop);

    mor::imaging::Picture m_MapPicture;
    mor::win::WorkerThread m_pBlinkThread;
};
