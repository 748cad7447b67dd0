#pragma once
// Watches a descriptor (a socket, a pipe) on the GUI loop: while reading or writing is watched,
// the handler runs on the GUI thread whenever the descriptor is ready for it, from the event
// loop or a message-pumping wait. A handler may stop the watch or destroy it; the descriptor
// itself stays its owner's, to be closed only once the watch is gone.

#include <functional>
#include <memory>

namespace mor::afx {

class DescriptorWatch {
public:
    DescriptorWatch(int fd, std::function<void()> onReadable, std::function<void()> onWritable);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    void WatchRead(bool on);
    void WatchWrite(bool on);
    int Descriptor() const { return m_fd; }

private:
    struct Notifiers;
    int m_fd;
    std::unique_ptr<Notifiers> m_notifiers;
};

} // namespace mor::afx
