// The window's commissioning tab of class T, whichever page it sits on.
#pragma once

#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"

namespace guitest {

template <class T>
T* tabOf(gui::MainWindow& window) {
    for (int i = 0; i < window.form()->tabWidget->count(); ++i)
        if (auto* tab = qobject_cast<T*>(window.form()->tabWidget->widget(i))) return tab;
    return nullptr;
}

}  // namespace guitest
