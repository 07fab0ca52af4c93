#pragma once
// A widget found as the user finds it: by its object name under a window.

#include <QWidget>

namespace support {

// A missing widget, or one of another kind, ends the test with the name it was asked by.
template <typename T>
T& child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("No widget %s of the wanted kind in %s", name, qPrintable(parent.objectName()));
    return *found;
}

}  // namespace support
