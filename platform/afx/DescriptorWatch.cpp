/*
 * Runs callbacks when a descriptor becomes readable or writable, with one Qt socket notifier for
 * each direction. Both start switched off and are turned on and off by the watch's owner. A
 * handler may destroy its own watch, so the destructor passes the notifiers to a per-thread list
 * that keeps them while handlers run.
 */
#include "platform/afx/DescriptorWatch.h"

#include <QSocketNotifier>

#include <vector>

namespace mor::afx {

namespace {

// Notifiers whose watch went while one of them was being handled: deleted once no handler
// runs, never from inside their own signal.
struct Graveyard {
    int depth = 0;
    std::vector<std::unique_ptr<QSocketNotifier>> dead;
};
thread_local Graveyard t_graveyard;

void Bury(std::unique_ptr<QSocketNotifier> notifier) {
    if (!notifier) {
        return;
    }
    // Silenced at once: a buried notifier may wait in the list while a nested event loop runs, and
    // must not call its handler again.
    notifier->setEnabled(false);
    notifier->disconnect();
    // At depth 0 the notifier is not stored, and the parameter deletes it on return.
    if (t_graveyard.depth > 0) {
        t_graveyard.dead.push_back(std::move(notifier));
    }
}

} // namespace

struct DescriptorWatch::Notifiers {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

DescriptorWatch::DescriptorWatch(int fd, std::function<void()> onReadable,
                                 std::function<void()> onWritable)
    : m_fd(fd), m_notifiers(std::make_unique<Notifiers>()) {
    auto make = [fd](QSocketNotifier::Type type, std::function<void()> handler) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, type);
        // Qt creates a notifier enabled; nothing may fire before the owner asks for it.
        notifier->setEnabled(false);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [handler = std::move(handler)] {
                             // A handler that pumps messages can have another run inside it: depth
                             // goes 1, 2, 1, 0, and the list is emptied only at 0.
                             ++t_graveyard.depth;
                             handler();
                             if (--t_graveyard.depth == 0) {
                                 t_graveyard.dead.clear();
                             }
                         });
        return notifier;
    };
    m_notifiers->read = make(QSocketNotifier::Read, std::move(onReadable));
    m_notifiers->write = make(QSocketNotifier::Write, std::move(onWritable));
}

DescriptorWatch::~DescriptorWatch() {
    Bury(std::move(m_notifiers->read));
    Bury(std::move(m_notifiers->write));
}

void DescriptorWatch::WatchRead(bool on) {
    if (m_notifiers->read && m_notifiers->read->isEnabled() != on) {
        m_notifiers->read->setEnabled(on);
    }
}

// A socket is writable most of the time, so keep this on only while there is something to send;
// otherwise the handler runs over and over.
void DescriptorWatch::WatchWrite(bool on) {
    if (m_notifiers->write && m_notifiers->write->isEnabled() != on) {
        m_notifiers->write->setEnabled(on);
    }
}

} // namespace mor::afx
