// Menus written as tables: one row per item, naming the item, its caption and the handler it runs,
// or a separator. The programs' main windows build their menus from such tables.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <map>

namespace shared {

// An item whose handler is a command of the window's logic (`command`) or of the window itself
// (`view`); a row without a name is a separator. Captions are UTF-8.
template <class Logic, class Window>
struct MenuRow {
    const char* name;
    const char* caption;
    void (Logic::*command)() = nullptr;
    void (Window::*view)() = nullptr;
};

// Appends the rows to the menu; every item gets its name as object name and is registered by it in
// `items`. The logic object lives as long as the window.
template <class Logic, class Window>
void AddMenuRows(QMenu* menu, std::initializer_list<MenuRow<Logic, Window>> rows, std::map<QString, QAction*>& items,
                 Logic* logic, Window* window) {
    for (const MenuRow<Logic, Window>& row : rows) {
        if (row.name == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(row.caption));
        a->setObjectName(row.name);
        items[a->objectName()] = a;
        if (row.command != nullptr) {
            QObject::connect(a, &QAction::triggered, window, [logic, command = row.command] { (logic->*command)(); });
        } else if (row.view != nullptr) {
            QObject::connect(a, &QAction::triggered, window, [window, view = row.view] { (window->*view)(); });
        }
    }
}

}  // namespace shared
