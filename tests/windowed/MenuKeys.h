#pragma once

#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

// Every key that an action of the window (its menus and their entries included) answers to, as
// "Ctrl+Q", sorted.
inline std::vector<std::string> MenuKeys(const QWidget& window) {
    std::vector<std::string> keys;
    for (const QAction* action : window.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            keys.push_back(key.toString(QKeySequence::PortableText).toStdString());
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}
