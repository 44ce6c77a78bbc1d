/*
 * Hands the help file to the desktop as a local-file URL, ignoring the context.
 */
#include "platform/qt/DesktopHelpViewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace zel {

bool DesktopHelpViewer::show(const std::string& file, int) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

}  // namespace zel
