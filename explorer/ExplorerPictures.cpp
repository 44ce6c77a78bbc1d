// The image library is the maker's; until it holds a picture the style's standard pictures stand
// in, chosen to say the same thing (a folder for a version, a page for a session).
#include "explorer/ExplorerPictures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include "platform/qt/ImageLibrary.h"

namespace zel {

namespace {

// The position in this table is the index that nodePicture takes, and nodeFallback numbers its
// cases in the same order, so the two must change together.
const char* const kNodePictures[kNodePictureCount] = {"ZEL_APPS", "ZEL_APP", "ZEL_APP_VERSION",
                                                      "ZEL_APP_SESSION", "ZEL_APP_DFLT_SESSION"};
const char* const kToolPictures[kToolPictureCount] = {
    "UPDIR",      "REFRESH", "DELETE",    "ZEL_APP_NEW_SESSION", "PRINT",
    "PROPERTIES", "VIEWS",   "VIEW_TREE", "ZEL_ADM_EMAIL"};

QPixmap stylePicture(QStyle::StandardPixmap sp, int size) {
    return QApplication::style()->standardIcon(sp).pixmap(size, size);
}

// Sessions and the default session (3 and 4) both end in the default case; nodePicture tells them
// apart afterwards.
QStyle::StandardPixmap nodeFallback(int index) {
    switch (index) {
        case 0:
            return QStyle::SP_ComputerIcon;
        case 1:
            return QStyle::SP_DesktopIcon;
        case 2:
            return QStyle::SP_DirIcon;
        default:
            return QStyle::SP_FileIcon;
    }
}

QStyle::StandardPixmap toolFallback(int index) {
    switch (index) {
        case 0:
            return QStyle::SP_FileDialogToParent;
        case 1:
            return QStyle::SP_BrowserReload;
        case 2:
            return QStyle::SP_TrashIcon;
        case 3:
            return QStyle::SP_FileDialogNewFolder;
        case 4:
            return QStyle::SP_DialogSaveButton;
        case 5:
            return QStyle::SP_FileDialogInfoView;
        case 6:
            return QStyle::SP_FileDialogDetailedView;
        case 7:
            return QStyle::SP_DirOpenIcon;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

}  // namespace

// Works on a copy, so the caller's picture keeps its colours; a null picture comes back as it is.
QPixmap greyPicture(const QPixmap& picture) {
    if (picture.isNull()) return picture;
    // The loop reads a line as QRgb values, which needs 32 bits a pixel; ARGB32 also keeps the
    // colours unmultiplied by alpha, so grey and alpha can be handled apart.
    QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int g = qGray(line[x]);
            // Squeezes 0..255 into 96..255: black becomes 96, mid grey 128 becomes 176, and white
            // stays 255 (96 + 159), so the sum cannot overflow a channel.
            g = 96 + g * 5 / 8;  // lighter and flatter than plain grey, as disabled art looks
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

// The size is part of the library name: index 1 at 16 pixels asks for "IDB_16_ZEL_APP".
QPixmap nodePicture(int index, int size) {
    if (index < 0 || index >= kNodePictureCount) return {};
    QPixmap p = ImageLibrary::instance().bitmap(
        QStringLiteral("IDB_%1_%2").arg(size).arg(QLatin1String(kNodePictures[index])));
    if (!p.isNull()) return p;
    p = stylePicture(nodeFallback(index), size);
    if (index == 4) {
        QPainter painter(&p);
        QPixmap mark = stylePicture(QStyle::SP_DialogApplyButton, size * 5 / 8);
        painter.drawPixmap(size - mark.width(), size - mark.height(), mark);
    }
    return p;
}

QPixmap hotToolPicture(int index) {
    if (index < 0 || index >= kToolPictureCount) return {};
    QPixmap hot = ImageLibrary::instance().bitmap(QStringLiteral("IDB_20_") +
                                                  QLatin1String(kToolPictures[index]));
    return hot.isNull() ? stylePicture(toolFallback(index), 20) : hot;
}

// Falling back through hotToolPicture covers both cases: the library's hot picture in grey or,
// without that one too, the style's picture in grey.
QPixmap coldToolPicture(int index) {
    if (index < 0 || index >= kToolPictureCount) return {};
    QPixmap cold = ImageLibrary::instance().bitmap(QStringLiteral("IDB_20G_") +
                                                   QLatin1String(kToolPictures[index]));
    return cold.isNull() ? greyPicture(hotToolPicture(index)) : cold;
}

}  // namespace zel
