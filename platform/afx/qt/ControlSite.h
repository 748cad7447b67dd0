#pragma once
// The container's side of one hosted control: the site widget its parent sees (with the
// control's id and rectangle), the inner window the control's own window lives in, the control
// object, and the sinks that pass its events and notices to the parent. It lives as a child of
// the site widget, so the control is terminated and released when the site goes.

#include "platform/afx/AfxTypes.h"
#include "platform/com/Control.h"
#include "platform/com/ControlSite.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class CWnd;

namespace mor::afx {

class ControlSite : public QObject, public com::IControlSite {
public:
    ControlSite(QWidget* siteWidget, CWnd* parent, UINT id, std::shared_ptr<com::IControl> control);
    ~ControlSite() override;

    com::Variant GetAmbientProperty(com::DISPID id) override;
    CWnd* GetSiteWindow() override { return m_inner.get(); }
    // The site widget takes the size at its place; the control's window follows it.
    void RequestSize(int width, int height) override;

    // Connects the sinks, makes the control's window, runs Initialize and then InitProperties
    // or ReadProperties(*bag). False when the control cannot make its window.
    bool Start(const com::PropertyBag* bag, const QSize& size);

    const std::shared_ptr<com::IControl>& control() const { return m_control; }
    UINT id() const { return m_id; }
    // The site of a window made by the control host, or null.
    static ControlSite* Of(const CWnd* wnd);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();

    QPointer<QWidget> m_siteWidget;
    QPointer<QWidget> m_innerWidget;
    CWnd* m_parent;
    // Cleared when the parent window object goes: no call reaches it after.
    std::shared_ptr<bool> m_parentAlive;
    UINT m_id;
    std::shared_ptr<com::IControl> m_control;
    std::unique_ptr<CWnd> m_inner;
    std::uint32_t m_eventCookie = 0;
    std::uint32_t m_notifyCookie = 0;
};

// What CWnd::CreateControl hands to the control host for the one control it makes next on this
// thread: the saved state and the size in pixels. A template entry has none.
struct PendingControl {
    const com::PropertyBag* bag = nullptr;
    QSize size;
};
void SetPendingControl(const PendingControl* pending);

} // namespace mor::afx
