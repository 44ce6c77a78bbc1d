// Stand-in until the PE resource loader lands: holds nothing, so every bitmap is null.
#include "platform/qt/ImageLibrary.h"

namespace zel {

struct ImageLibrary::Data {};

ImageLibrary& ImageLibrary::instance() {
    static ImageLibrary lib;
    return lib;
}
bool ImageLibrary::load(const QString&) {
    return false;
}
bool ImageLibrary::isLoaded() const {
    return false;
}
QString ImageLibrary::errorText() const {
    return QStringLiteral("The specified module could not be found.");
}
QPixmap ImageLibrary::bitmap(const QString&) const {
    return QPixmap();
}
QMovie* ImageLibrary::animation(const QString&, QObject*) const {
    return nullptr;
}

}  // namespace zel
