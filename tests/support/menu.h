// Choosing a menu bar's item by its text, as a click would.
#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QMenuBar>

namespace testing_support {

inline void trigger(const QMenuBar* menu, const char* text) {
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(text)) return a->trigger();
    ADD_FAILURE() << "no menu item " << text;
}

}  // namespace testing_support
