#pragma once
// A control made in the test's process as a container makes it: the site and the sinks first,
// then its window on a host window of the test's, Initialize and the properties of a new
// instance. End terminates it and takes the host down.

#include "readerctl/control/ContainerSink.h"

#include "platform/afx/Wnd.h"
#include "platform/com/PropertyBag.h"
#include "readerctl/control/Vidmora.h"

#include <gtest/gtest.h>

#include <memory>

namespace mor::readerctl::test {

class InProcessControl {
public:
    void CreateHost() {
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
    }
    Vidmora& Make(const std::shared_ptr<ContainerSink>& sink) {
        control = std::make_shared<Vidmora>();
        site = std::make_unique<com::AmbientSite>(com::AmbientProperties{.userMode = true}, &host);
        control->SetClientSite(site.get());
        control->Advise(sink);
        control->AdvisePropertyNotify(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        control->InitProperties();
        return *control;
    }
    void End() {
        if (control) {
            control->Terminate();
            control.reset();
        }
        host.DestroyWindow();
    }

    CWnd host;
    std::unique_ptr<com::AmbientSite> site;
    std::shared_ptr<Vidmora> control;
};

} // namespace mor::readerctl::test
