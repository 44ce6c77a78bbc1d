// A plain global: set by tests, read on the GUI thread only.
#include "properties/qt/ModalRunner.h"

#include <QDialog>

namespace zel {

namespace {
TModalRunner& runner() {
    static TModalRunner fn;
    return fn;
}
}  // namespace

int RunModal(QDialog& dialog) {
    if (const TModalRunner& fn = runner()) return fn(dialog);
    return dialog.exec();
}

void SetModalRunner(TModalRunner fn) {
    runner() = std::move(fn);
}

}  // namespace zel
