/*
 * Hosts an ActiveX control inside a Qt widget. MakeControlSite, reached through the control kind
 * that AfxEnableControlContainer installs, creates the object by its class id, builds a site
 * widget with a ControlSite as its child, and calls Start. Events and property notices then flow
 * through two sinks to the parent window, while sizes flow the other way: from the site widget
 * through its layout to the inner widget, whose resize the event filter passes to the control.
 * Deleting the site widget ends in Stop. Two thread-local values are shared: the event depth,
 * which decides when a control is freed, and the pending creation data.
 */
#include "platform/afx/qt/ControlSite.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Warning.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace mor::afx {

namespace {

// How deep the GUI thread is inside the events of hosted controls. A container that ends a
// control inside one of its events must not free it under the code that raised the event.
thread_local int t_eventDepth = 0;

// Counts rather than flags, because a handler can make another hosted control raise an event: the
// depth goes 1, 2 and back to 1, and a control ended at that point is still freed late.
struct EventScope {
    EventScope() { ++t_eventDepth; }
    ~EventScope() { --t_eventDepth; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

// Passes the control's events to the parent window, by the control's id.
class ParentEventSink : public com::IEventSink {
public:
    ParentEventSink(CWnd* parent, std::shared_ptr<bool> alive, UINT id)
        : m_parent(parent), m_alive(std::move(alive)), m_id(id) {}
    void OnEvent(const com::EventCall& call) override {
        if (*m_alive) {
            // The scope touches nothing but the thread's counter, so it can unwind even if the
            // handler ends the control and this sink goes with it.
            EventScope scope;
            m_parent->OnControlEvent(m_id, call);
        }
    }

private:
    CWnd* m_parent;
    std::shared_ptr<bool> m_alive;
    UINT m_id;
};

class ParentNotifySink : public com::IPropertyNotifySink {
public:
    ParentNotifySink(CWnd* parent, std::shared_ptr<bool> alive, UINT id)
        : m_parent(parent), m_alive(std::move(alive)), m_id(id) {}
    void OnChanged(com::DISPID id, std::string_view name) override {
        if (*m_alive) {
            m_parent->OnControlPropertyChanged(m_id, id, std::string(name));
        }
    }

private:
    CWnd* m_parent;
    std::shared_ptr<bool> m_alive;
    UINT m_id;
};

// Of finds a site by this name, so the constructor has to set it.
constexpr const char* kSiteObjectName = "morAfxControlSite";

} // namespace

ControlSite::ControlSite(QWidget* siteWidget, CWnd* parent, UINT id,
                         std::shared_ptr<com::IControl> control)
    : QObject(siteWidget), m_siteWidget(siteWidget), m_parent(parent),
      m_parentAlive(parent->Impl().m_alive), m_id(id), m_control(std::move(control)) {
    setObjectName(kSiteObjectName);
    // The inner window fills the site; the control's own window is its child.
    m_inner = std::make_unique<CWnd>();
    auto* inner = new AfxWidget(m_inner.get(), siteWidget);
    auto* layout = new QVBoxLayout(siteWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    m_innerWidget = inner;
    AttachWidget(m_inner.get(), inner, inner, false);
    inner->installEventFilter(this);
}

ControlSite::~ControlSite() {
    Stop();
}

ControlSite* ControlSite::Of(const CWnd* wnd) {
    QWidget* widget = wnd ? WindowWidget(wnd) : nullptr;
    return widget ? widget->findChild<ControlSite*>(kSiteObjectName, Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// The parent's answer counts only when OnAmbientProperty returns true; otherwise, or once the
// parent is gone, the defaults answer.
com::Variant ControlSite::GetAmbientProperty(com::DISPID id) {
    com::Variant value;
    if (*m_parentAlive && m_parent->OnAmbientProperty(m_id, id, &value)) {
        return value;
    }
    // The framework's own: run mode and the dialog font.
    com::AmbientProperties defaults;
    return defaults.Get(id);
}

// The site and both sinks are connected before the window is made, so the control can already ask
// for ambient properties and raise events while it starts. A false return leaves them connected:
// the caller deletes the site widget, and Stop then undoes them.
bool ControlSite::Start(const com::PropertyBag* bag, const QSize& size) {
    m_control->SetClientSite(this);
    m_eventCookie =
        m_control->Advise(std::make_shared<ParentEventSink>(m_parent, m_parentAlive, m_id));
    m_notifyCookie = m_control->AdvisePropertyNotify(
        std::make_shared<ParentNotifySink>(m_parent, m_parentAlive, m_id));
    m_innerWidget->resize(size);
    if (!m_control->CreateControlWindow(m_inner.get(), {0, 0, size.width(), size.height()})) {
        return false;
    }
    m_control->Initialize();
    if (bag != nullptr) {
        m_control->ReadProperties(*bag);
    } else {
        m_control->InitProperties();
    }
    return true;
}

void ControlSite::Stop() {
    if (!m_control) {
        return;
    }
    // Nothing of the teardown reaches the container.
    m_control->Unadvise(m_eventCookie);
    m_control->UnadvisePropertyNotify(m_notifyCookie);
    m_control->Terminate();
    m_control->SetClientSite(nullptr);
    // Destroyed while m_inner, the parent it was created in, still exists; m_inner is reset last.
    if (CWnd* window = m_control->GetControlWindow(); window && window->GetSafeHwnd()) {
        window->DestroyWindow();
    }
    if (t_eventDepth > 0) {
        // Ended inside one of its events: freed once the event loop runs again, after the
        // control's own code has returned.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [doomed = std::move(m_control)]() mutable { doomed.reset(); });
    }
    // Does nothing if the pointer was moved into the timer above; otherwise the site's reference
    // is dropped here.
    m_control.reset();
    if (m_innerWidget) {
        m_innerWidget->removeEventFilter(this);
    }
    m_inner.reset();
}

void ControlSite::RequestSize(int width, int height) {
    // Zero is an accepted size, a negative one is ignored. The widget pointers turn null by
    // themselves once Qt has deleted the widgets.
    if (!m_siteWidget || !m_innerWidget || width < 0 || height < 0) {
        return;
    }
    m_siteWidget->resize(width, height);
    // At once, not when the site's layout next runs: the control goes on drawing at its size.
    m_innerWidget->resize(width, height);
}

// Keeps the control at the size of the inner widget. It returns false so that the widget still
// handles its own resize event.
bool ControlSite::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_innerWidget && event->type() == QEvent::Resize && m_control) {
        const QSize size = m_innerWidget->size();
        // With the origin at 0, right and bottom equal width and height: 200 by 100 pixels gives
        // {0, 0, 200, 100}.
        const com::ControlRect rect{0, 0, size.width(), size.height()};
        if (CWnd* window = m_control->GetControlWindow(); window && window->GetSafeHwnd()) {
            window->MoveWindow(0, 0, rect.right, rect.bottom);
        }
        m_control->SetObjectRect(rect);
    }
    return false;
}

// Borrowed, not owned: what it points to must stay alive until MakeControlSite has finished with
// it.
thread_local const PendingControl* t_pending = nullptr;

namespace {

QWidget* MakeControlSite(const DialogControl& c, QWidget* parentWidget, CWnd* parent, CWnd*) {
    const PendingControl* pending = t_pending;
    // Cleared before the object is created, so a control made from within that creation, or one
    // made after a failure, does not pick up this state and size.
    t_pending = nullptr;
    Result<std::shared_ptr<com::IUnknown>> object =
        com::ClassRegistry::Instance().CreateInstance(c.classId);
    std::shared_ptr<com::IControl> control =
        object ? com::QueryInterface<com::IControl>(object.value()) : nullptr;
    if (!control) {
        win::ReportWarning(
            Format("Control %u (%s) cannot be created: %s", c.id, c.classId.c_str(),
                   object ? "the object is no control" : object.error().message.c_str()));
        return nullptr;
    }
    auto* siteWidget = new QWidget(parentWidget);
    siteWidget->setProperty("morAfxId", static_cast<int>(c.id));
    auto* site = new ControlSite(siteWidget, parent, c.id, control);
    const QSize size =
        pending ? pending->size : QSize(DialogUnitsToPixelsX(c.cx), DialogUnitsToPixelsY(c.cy));
    if (!site->Start(pending ? pending->bag : nullptr, size)) {
        win::ReportWarning(
            Format("Control %u (%s) cannot make its window", c.id, c.classId.c_str()));
        // Takes the ControlSite with it as a child, which terminates and releases the half-started
        // control.
        delete siteWidget;
        return nullptr;
    }
    return siteWidget;
}

const ControlKind kControlSiteKind{"ActiveX", &MakeControlSite, &MakeWrapper<CWnd>};

} // namespace

void SetPendingControl(const PendingControl* pending) {
    t_pending = pending;
}

} // namespace mor::afx

// Has to run before controls of this kind are made, since they are left out while no host is
// installed.
void AfxEnableControlContainer() {
    mor::afx::SetActiveXHost(&mor::afx::kControlSiteKind);
}
