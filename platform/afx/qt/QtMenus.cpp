#include "platform/afx/qt/QtMenus.h"

#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace mor::afx {
namespace {

// What a Qt menu needs to reach its owner: the window may be gone by the time a menu opens or
// an item is chosen, and it may not have its widget yet while its menu bar is being built.
struct Owner {
    CWnd* wnd = nullptr;
    std::shared_ptr<bool> alive;

    explicit Owner(CWnd* owner)
        : wnd(owner), alive(owner ? owner->Impl().m_alive : std::shared_ptr<bool>()) {}
    CWnd* Get() const { return wnd && alive && *alive && wnd->m_hWnd ? wnd : nullptr; }
};

// The pop-up a Qt submenu shows now; set by the menu above it each time that one opens.
const char* const kPopupProperty = "morAfxPopup";

QString MenuText(const std::string& text) {
    // "\t" separates the accelerator text; '&' marks the mnemonic in both worlds.
    return ToQt(text).replace('\t', "    ");
}

enum class ItemKind { None = 0, Command, Separator, Popup };

ItemKind KindOf(const CMenu::Item& item) {
    if (item.popup) {
        return ItemKind::Popup;
    }
    return (item.state & MF_SEPARATOR) ? ItemKind::Separator : ItemKind::Command;
}

ItemKind KindOf(const QAction* action) {
    if (action->menu()) {
        return ItemKind::Popup;
    }
    return action->isSeparator() ? ItemKind::Separator : ItemKind::Command;
}

void Sync(QMenu* menu, CMenu* source, const Owner& owner, bool sendCommands);

// Before a submenu opens, its owner's update pass sets the items' states, then the Qt menu
// takes them over.
void ConnectPopup(QMenu* sub, const Owner& owner, bool sendCommands, int index) {
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, owner, sendCommands, index] {
        auto* popup = reinterpret_cast<CMenu*>(sub->property(kPopupProperty).value<quintptr>());
        if (!popup) {
            return;
        }
        if (CWnd* wnd = owner.Get()) {
            wnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                             MAKELPARAM(index, 0));
        }
        Sync(sub, popup, owner, sendCommands);
    });
}

QAction* MakeAction(QMenu* menu, const CMenu::Item& item, const Owner& owner, bool sendCommands,
                    int index) {
    switch (KindOf(item)) {
    case ItemKind::Separator: {
        auto* action = new QAction(menu);
        action->setSeparator(true);
        return action;
    }
    case ItemKind::Popup: {
        auto* sub = new QMenu(menu);
        ConnectPopup(sub, owner, sendCommands, index);
        return sub->menuAction();
    }
    case ItemKind::Command:
    case ItemKind::None:
        break;
    }
    auto* action = new QAction(menu);
    if (sendCommands) {
        // The id is read when the item is chosen: an update may have changed it.
        QObject::connect(action, &QAction::triggered, action, [action, owner] {
            if (CWnd* wnd = owner.Get()) {
                wnd->SendMessage(WM_COMMAND, MAKEWPARAM(action->data().toUInt(), 0), 0);
            }
        });
    }
    return action;
}

// Brings the Qt menu's items up to the menu's, reusing the actions (and submenus) that are
// there: the menu may be open while this runs, so nothing it shows is destroyed needlessly.
void Sync(QMenu* menu, CMenu* source, const Owner& owner, bool sendCommands) {
    const auto& items = source->Items();
    QList<QAction*> actions = menu->actions();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& item = items[i];
        const int index = static_cast<int>(i);
        QAction* action = i < static_cast<size_t>(actions.size()) ? actions[index] : nullptr;
        if (action && KindOf(action) != KindOf(item)) {
            // From here on the items differ: what follows is made again.
            for (qsizetype j = index; j < actions.size(); ++j) {
                menu->removeAction(actions[j]);
                if (QMenu* sub = actions[j]->menu()) {
                    sub->deleteLater();
                } else {
                    actions[j]->deleteLater();
                }
            }
            actions.resize(index);
            action = nullptr;
        }
        if (!action) {
            action = MakeAction(menu, item, owner, sendCommands, index);
            menu->addAction(action);
            actions.append(action);
        }
        if (KindOf(item) == ItemKind::Separator) {
            continue;
        }
        action->setText(MenuText(item.text));
        action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        if (QMenu* sub = action->menu()) {
            sub->setProperty(kPopupProperty,
                             QVariant::fromValue(reinterpret_cast<quintptr>(item.popup.get())));
            continue;
        }
        action->setData(item.id);
        action->setCheckable((item.state & MF_CHECKED) != 0);
        action->setChecked((item.state & MF_CHECKED) != 0);
    }
    for (qsizetype j = static_cast<qsizetype>(items.size()); j < actions.size(); ++j) {
        menu->removeAction(actions[j]);
        if (QMenu* sub = actions[j]->menu()) {
            sub->deleteLater();
        } else {
            actions[j]->deleteLater();
        }
    }
}

// The frame's menu loop, as the system's menu bar runs one: while a menu of the bar is open, or
// the bar is in its keyboard mode (after Alt), the idle pass waits and the owner hears
// WM_ENTERIDLE with MSGF_MENU once an idle period, so nothing the idle pass raises comes up
// over the menu or takes the keys meant for it. Ending the run (the owner disabled, a quit)
// closes the menus.
class MenuBarRun : public QObject {
public:
    explicit MenuBarRun(QMenuBar* bar) : QObject(bar), m_bar(bar), m_watch(this) {
        bar->installEventFilter(this);
        // The keyboard mode may end without the focus moving.
        m_watch.setInterval(kWatchMs);
        connect(&m_watch, &QTimer::timeout, this, [this] { CheckLater(); });
    }
    void SetOwner(const Owner& owner) { m_owner = owner; }
    void Watch(QMenu* menu) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            m_menuShown = true;
            Hold();
        });
        // The next menu of the bar may open in the same breath (the pointer moved along).
        connect(menu, &QMenu::aboutToHide, this, [this] { CheckLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            CheckLater();
        }
        return false;
    }

private:
    static constexpr int kWatchMs = 250;

    bool MenuVisible() const {
        const QList<QAction*> actions = m_bar->actions();
        return std::ranges::any_of(actions, [](const QAction* action) {
            return action->menu() && action->menu()->isVisible();
        });
    }
    // The bar takes the focus only in its keyboard mode, with an item lit.
    bool Tracking() const { return MenuVisible() || (m_bar->hasFocus() && m_bar->activeAction()); }
    // The bar lies under the console's own bar, where nobody sees it lit: a menu closed with
    // Escape ends the keyboard mode with it, rather than leave the bar waiting for keys unseen.
    void LeaveKeyboardMode() {
        if (m_bar->hasFocus()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(m_bar, &escape);
        }
    }
    void Hold() {
        if (!m_run && ModalRun::MayStart()) {
            m_run = std::make_unique<ModalRun>(
                nullptr, [this] { CloseMenus(); }, MSGF_MENU, m_owner.Get());
            m_watch.start();
        }
    }
    void Release() {
        m_watch.stop();
        m_run.reset();
    }
    void CheckLater() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_menuShown && !MenuVisible()) {
                    m_menuShown = false;
                    LeaveKeyboardMode();
                }
                if (!Tracking()) {
                    Release();
                } else if (!m_run) {
                    Hold();
                }
            },
            Qt::QueuedConnection);
    }
    void CloseMenus() {
        for (QAction* action : m_bar->actions()) {
            if (QMenu* menu = action->menu(); menu && menu->isVisible()) {
                menu->hide();
            }
        }
        LeaveKeyboardMode();
        // Not here: this runs inside the run's own cancel.
        CheckLater();
    }

    QMenuBar* m_bar;
    QTimer m_watch;
    // A menu of the bar has shown since the keyboard mode began.
    bool m_menuShown = false;
    Owner m_owner{nullptr};
    std::unique_ptr<ModalRun> m_run;
};

const char* const kMenuBarRunName = "morMenuBarRun";

MenuBarRun* RunOf(QMenuBar* bar) {
    // Found by name: the class has no meta-object of its own to be found by.
    auto* run = dynamic_cast<MenuBarRun*>(
        bar->findChild<QObject*>(QLatin1String(kMenuBarRunName), Qt::FindDirectChildrenOnly));
    if (!run) {
        run = new MenuBarRun(bar);
        run->setObjectName(QLatin1String(kMenuBarRunName));
    }
    return run;
}

} // namespace

void BuildQMenu(QMenu* menu, CMenu* source, CWnd* owner) {
    Sync(menu, source, Owner(owner), false);
}

void BuildMenuBar(QMenuBar* bar, CMenu* source, CWnd* owner) {
    for (QAction* action : bar->actions()) {
        if (QMenu* sub = action->menu(); sub && sub->parent() == bar) {
            sub->deleteLater();
        }
    }
    bar->clear();
    const Owner target(owner);
    MenuBarRun* run = RunOf(bar);
    run->SetOwner(target);
    const auto& items = source->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& item = items[i];
        if (item.popup) {
            auto* sub = new QMenu(MenuText(item.text), bar);
            sub->setProperty(kPopupProperty,
                             QVariant::fromValue(reinterpret_cast<quintptr>(item.popup.get())));
            ConnectPopup(sub, target, true, static_cast<int>(i));
            run->Watch(sub);
            bar->addMenu(sub);
        } else if (!(item.state & MF_SEPARATOR)) {
            QAction* action = bar->addAction(MenuText(item.text));
            action->setData(item.id);
            QObject::connect(action, &QAction::triggered, action, [action, target] {
                if (CWnd* wnd = target.Get()) {
                    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(action->data().toUInt(), 0), 0);
                }
            });
        }
    }
}

} // namespace mor::afx
