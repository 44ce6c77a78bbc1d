#pragma once
// The nearest owner (Qt parent chain, starting above the object) of a given class; none when no
// owner is of that class.
#include <QObject>

namespace zel {

template <class T>
T* FindOwnerOfClass(const QObject* component) {
    for (QObject* o = component ? component->parent() : nullptr; o; o = o->parent())
        if (T* found = qobject_cast<T*>(o)) return found;
    return nullptr;
}

}  // namespace zel
