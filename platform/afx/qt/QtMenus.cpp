#include "platform/afx/qt/QtMenus.h"

#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAction>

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
    const auto& items = source->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& item = items[i];
        if (item.popup) {
            auto* sub = new QMenu(MenuText(item.text), bar);
            sub->setProperty(kPopupProperty,
                             QVariant::fromValue(reinterpret_cast<quintptr>(item.popup.get())));
            ConnectPopup(sub, target, true, static_cast<int>(i));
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
