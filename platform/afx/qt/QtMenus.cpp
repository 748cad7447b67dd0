#include "platform/afx/qt/QtMenus.h"

#include "platform/afx/Menu.h"
#include "platform/afx/qt/AfxQt.h"

#include <QAction>
#include <QPointer>

namespace mor::afx {
namespace {

QString MenuText(const std::string& text) {
    // "\t" separates the accelerator text; '&' marks the mnemonic in both worlds.
    return ToQt(text).replace('\t', "    ");
}

void Sync(QMenu* menu, CMenu* source, CWnd* owner, bool sendCommands) {
    menu->clear();
    const auto& items = source->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& item = items[i];
        if (item.state & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        if (item.popup) {
            QMenu* sub = menu->addMenu(MenuText(item.text));
            CMenu* popup = item.popup.get();
            QPointer<QWidget> ownerWidget = WindowWidget(owner);
            QObject::connect(
                sub, &QMenu::aboutToShow, sub, [sub, popup, owner, ownerWidget, sendCommands, i] {
                    if (ownerWidget) {
                        owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                                           MAKELPARAM(static_cast<int>(i), 0));
                    }
                    Sync(sub, popup, ownerWidget ? owner : nullptr, sendCommands);
                });
            sub->setEnabled(!(item.state & MF_GRAYED));
            continue;
        }
        QAction* action = menu->addAction(MenuText(item.text));
        action->setData(item.id);
        action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        if (item.state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (sendCommands && owner) {
            QPointer<QWidget> ownerWidget = WindowWidget(owner);
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action, [owner, ownerWidget, id] {
                if (ownerWidget) {
                    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
                }
            });
        }
    }
}

} // namespace

void BuildQMenu(QMenu* menu, CMenu* source, CWnd* owner) {
    Sync(menu, source, owner, false);
}

void BuildMenuBar(QMenuBar* bar, CMenu* source, CWnd* owner) {
    bar->clear();
    const auto& items = source->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& item = items[i];
        if (item.popup) {
            QMenu* sub = bar->addMenu(MenuText(item.text));
            CMenu* popup = item.popup.get();
            QPointer<QWidget> ownerWidget = WindowWidget(owner);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, owner, ownerWidget, i] {
                if (!ownerWidget) {
                    return;
                }
                owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                                   MAKELPARAM(static_cast<int>(i), 0));
                Sync(sub, popup, owner, true);
            });
        } else if (!(item.state & MF_SEPARATOR)) {
            QAction* action = bar->addAction(MenuText(item.text));
            UINT id = item.id;
            QPointer<QWidget> ownerWidget = WindowWidget(owner);
            QObject::connect(action, &QAction::triggered, action, [owner, ownerWidget, id] {
                if (ownerWidget) {
                    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
                }
            });
        }
    }
}

} // namespace mor::afx
