/*
 * Loads the built zelimg.dll through the one ImageLibrary instance and checks its pictures pixel
 * by pixel, its animations frame by frame, and the state a failed load leaves behind. That
 * instance is shared by the tests of the process, so the fixture loads the library again before
 * each of its tests, whatever an earlier one left. The name lists at the top say what must be
 * present; the contact sheet instead walks the names the library itself reports.
 */
#include "platform/qt/ImageLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <cerrno>
#include <cstring>

#include "app/VersionInfo.h"
#include "support/TempDir.h"

using zel::ImageLibrary;

namespace {

const QString kBuiltLibrary = QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll");

// Every name the windows of the program load.
QStringList expectedBitmaps() {
    QStringList names;
    // Each name stands for two bitmaps, so these nine give eighteen. The pixel test requires the
    // IDB_20G_ one to be grey and the other to have colour.
    for (const char* n : {"UPDIR", "REFRESH", "DELETE", "ZEL_APP_NEW_SESSION", "PRINT",
                          "PROPERTIES", "VIEWS", "VIEW_TREE", "ZEL_ADM_EMAIL"}) {
        names << QStringLiteral("IDB_20G_") + QLatin1String(n)
              << QStringLiteral("IDB_20_") + QLatin1String(n);
    }
    for (const char* n :
         {"ZEL_APPS", "ZEL_APP", "ZEL_APP_VERSION", "ZEL_APP_SESSION", "ZEL_APP_DFLT_SESSION"}) {
        names << QStringLiteral("IDB_32_") + QLatin1String(n)
              << QStringLiteral("IDB_16_") + QLatin1String(n);
    }
    names << "IDB_32_SOUND"
          << "IDB_16_BROWSE_USER"
          << "IDB_16_BROWSE_GROUP"
          << "IDB_16_BROWSE_NSKSYSTEM"
          << "IDB_16_BROWSE_NSKFILE"
          << "IDB_16_BROWSE"
          << "IDB_16_BROWSE_ALIAS";
    for (const char* n : {"CON_INFO", "CON_WARNING", "CON_CRITICAL", "EMAIL", "EMS_INFO",
                          "EMS_CRITICAL", "EXECUTE", "LOG_TO"})
        names << QStringLiteral("IDB_16_EVT_") + QLatin1String(n);
    names << "UP_ARR" << "DOWN_ARR";  // the striped list's sort arrows
    return names;
}

const QStringList kAnimations = {"AVI_PRINT_PROGRESS", "AVI_COPY_TO_NSK", "AVI_COPY_FROM_NSK"};

// Side of the square in pixels, read from the name. The IDB_20 test also catches IDB_20G_, and
// names without a size, such as UP_ARR, fall through to 16.
int sizeOf(const QString& name) {
    return name.startsWith("IDB_32") ? 32 : name.startsWith("IDB_20") ? 20 : 16;
}

class ImageLibraryTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // library.
    void SetUp() override {
        ASSERT_TRUE(lib().load(kBuiltLibrary)) << lib().errorText().toStdString();
    }
    static ImageLibrary& lib() { return ImageLibrary::instance(); }
};

}  // namespace

TEST_F(ImageLibraryTest, HoldsEveryNamedBitmapAtItsSizeWithTransparentBackground) {
    for (const QString& name : expectedBitmaps()) {
        // The lower-case name shows that lookup ignores case. ARGB32 keeps the colour channels
        // unmultiplied by alpha, which the comparisons below need.
        QImage img = lib().bitmap(name.toLower()).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        const int s = sizeOf(name);
        EXPECT_EQ(img.size(), QSize(s, s)) << name.toStdString();
        int clear = 0, opaque = 0;
        bool grey = true;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                QRgb p = img.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++clear;
                    continue;
                }
                ++opaque;
                // Magenta is a common key colour for "transparent"; an opaque pixel of it would
                // mean that the background was not turned into alpha.
                EXPECT_FALSE(qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 255)
                    << name.toStdString();
                // Neighbouring channels may differ by 1 from rounding: (120, 121, 120) still
                // counts as grey, (120, 122, 120) does not. One coloured pixel decides for the
                // whole picture.
                if (std::abs(qRed(p) - qGreen(p)) > 1 || std::abs(qGreen(p) - qBlue(p)) > 1)
                    grey = false;
            }
        }
        // The background must leave at least one clear pixel. For the opaque part the integer
        // limits are 51 of 256 pixels at size 16, 204 of 1024 at size 32, and 25 for an arrow; the
        // count must exceed them.
        EXPECT_GT(clear, 0) << name.toStdString();
        // The sort arrows are small triangles on purpose; every other picture fills its square.
        EXPECT_GT(opaque, name.endsWith("_ARR") ? s * s / 10 : s * s / 5) << name.toStdString();
        // Compared both ways: a grey-named picture with colour fails, and so does any other
        // picture without a single coloured pixel.
        EXPECT_EQ(grey, name.startsWith("IDB_20G_")) << name.toStdString();
    }
    EXPECT_TRUE(lib().bitmap("IDB_NOT_THERE").isNull());
    // The library lies beside the clients; it must not look like one to discovery.
    zel::TSessionLocator loc;
    EXPECT_FALSE(zel::ReadVersionInfo(kBuiltLibrary.toStdString(), loc));
}

TEST_F(ImageLibraryTest, AnimationsPlayInQMovie) {
    for (const QString& name : kAnimations) {
        // The caller owns the movie that animation() returns.
        std::unique_ptr<QMovie> movie(lib().animation(name));
        ASSERT_TRUE(movie) << name.toStdString();
        EXPECT_TRUE(movie->isValid());
        EXPECT_GT(movie->frameCount(), 8);
        // GIF frames are read one after the other.
        QImage first, middle;
        // The first step lands on frame 0 and the loop runs through the middle one: with 10 frames
        // f goes from 0 to 5, and middle, overwritten at each step, ends as frame 5.
        for (int f = 0; f <= movie->frameCount() / 2; ++f) {
            ASSERT_TRUE(movie->jumpToNextFrame()) << f;
            (f == 0 ? first : middle) = movie->currentImage();
        }
        EXPECT_EQ(middle.size(), QSize(96, 40));
        EXPECT_NE(first, middle) << "the picture moves";
    }
    EXPECT_EQ(lib().animation("AVI_NOT_THERE"), nullptr);
}

TEST(ImageLibrary, MissingOrForeignFileLeavesItUnloadedWithTheSystemText) {
    zeltest::TempDir dir;
    auto& lib = ImageLibrary::instance();
    // Nothing was written at this path. The instance may still hold the library from an earlier
    // test, so the checks below also show that a failed load does not keep the old one.
    EXPECT_FALSE(lib.load(QString::fromStdString(dir.file("zelimg.dll"))));
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(lib.errorText(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(lib.bitmap("IDB_16_ZEL_APP").isNull());

    // The text begins with the MZ signature, so looking at the first two bytes is not enough to
    // refuse it. It is closed before the load so that its content is on disk.
    QFile text(QString::fromStdString(dir.file("text.dll")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("MZ but not a library at all, just text.");
    text.close();
    EXPECT_FALSE(lib.load(text.fileName()));
    EXPECT_EQ(lib.errorText(), QString::fromLocal8Bit(std::strerror(ENOEXEC)));
}

// Draws every picture of the library, at its size and enlarged, on a light and a dark ground,
// and the animation frames, into one PNG beside the library for a person to look at.
TEST_F(ImageLibraryTest, ContactSheet) {
    const QStringList names = lib().bitmapNames();
    // A row has 44 pixels for the copies at natural size and 128 for the enlarged one, 172 in all.
    const int cell = 150, rowH = 44 + 4 * 32;
    const int cols = 6;
    // Rounded up so that a partly filled last row gets its space: 13 names give (13 + 5) / 6 = 3
    // rows.
    const int bitmapRows = (static_cast<int>(names.size()) + cols - 1) / cols;
    const int animations = static_cast<int>(lib().animationNames().size());
    QImage sheet(std::max(cols * cell, 8 * 110 + 8), bitmapRows * rowH + animations * 60 + 10,
                 QImage::Format_RGB32);
    sheet.fill(QColor("#f0f0f0"));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const QPixmap pm = lib().bitmap(names[i]);
        const int x = (i % cols) * cell, y = (i / cols) * rowH;
        p.fillRect(x + 75, y + 2, 70, 40, QColor("#303840"));
        p.drawPixmap(x + 6, y + 6, pm);
        p.drawPixmap(x + 40, y + 6, pm);
        p.drawPixmap(x + 80, y + 6, pm);
        // The whole-number factor keeps pixels square and the result within 128: 16 is enlarged 8
        // times, 32 4 times, and 20 6 times to 120.
        p.drawPixmap(
            x + 6, y + 44,
            pm.scaled(pm.size() * (128 / pm.width()), Qt::KeepAspectRatio, Qt::FastTransformation));
        p.setPen(Qt::black);
        p.drawText(x + 4, y + rowH - 6, names[i]);
    }
    int y = bitmapRows * rowH;
    for (const QString& name : lib().animationNames()) {
        std::unique_ptr<QMovie> movie(lib().animation(name));
        ASSERT_TRUE(movie);
        for (int f = 0; f < movie->frameCount(); ++f) {
            movie->jumpToNextFrame();
            // Odd frames are stepped through but not drawn, as the movie has to advance one frame
            // at a time. Frame 4 lands in the third place, at x = 4 + 2 * 110 = 224.
            if (f % 2 != 0) continue;
            p.setPen(QColor("#b0b0b0"));
            p.drawRect(3 + f / 2 * 110, y + 3, 97, 41);
            p.drawImage(4 + f / 2 * 110, y + 4, movie->currentImage());
        }
        p.setPen(Qt::black);
        p.drawText(4, y + 56, name);
        y += 60;
    }
    // Painting has to end before the image is saved, and the painter would otherwise stay active
    // on it until the end of the test.
    p.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(ZEL_BINARY_DIR "/zelimg_contact_sheet.png")));
}
