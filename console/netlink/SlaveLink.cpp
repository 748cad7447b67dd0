#include "console/netlink/SlaveLink.h"

std::atomic<int> MasterLinkUp{0};

int SlaveNetConnect() {
    MasterLinkUp.store(0);
    return 0;
}

mor::Result<void> StartSlaveNetThread() {
    return mor::MakeError("network services not available");
}

void SlaveNetClose() {
    MasterLinkUp.store(0);
}

void SendToMaster(char, int, int) {}

void SendKeepAliveToMaster() {}
