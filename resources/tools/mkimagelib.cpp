// Build step: renders the SVG pictures of resources/images into the image library "zelimg.dll",
// a resource-only PE library. Bitmaps are 24-bit device-independent bitmaps (RT_BITMAP) whose
// transparent parts are magenta; the grey "cold" toolbar variants are made here from the coloured
// pictures, so the two always match. Animations are GIF files (resource type "GIF") of a static
// scene and one element, "mover", travelling across it.
//
// Usage: zel_mkimagelib <images.txt> <images folder> <output.dll>
//        zel_mkimagelib --png <picture.svg> <size> <output.png>   (one square picture with its
//        transparency kept, for the desktop's icon theme)
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/versioninfo/PeWriter.h"
#include "platform/versioninfo/VersionResource.h"

namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;

// Pixels at least half covered keep their own (unpremultiplied) colour; the rest become the
// transparent colour. Shapes are drawn on the pixel grid, so few pixels are in between.
QImage keyed(const QImage& argb) {
    QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            QRgb p = src.pixel(x, y);
            QRgb v = qAlpha(p) >= 128 ? (p | 0xFF000000u) : kMagenta;
            if (v == kMagenta && qAlpha(p) >= 128) v = 0xFFFE00FE;  // never magenta by accident
            out.setPixel(x, y, v);
        }
    }
    return out;
}

QImage render(QSvgRenderer& svg, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// The grey variant: luminance, lightened a little so that it reads as "inactive".
QImage cold(const QImage& hot) {
    QImage out = hot;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = out.pixel(x, y);
            if (p == kMagenta) continue;
            int g = (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100;
            g = 60 + g * 180 / 255;
            out.setPixel(x, y, qRgb(g, g, g == 255 ? 254 : g));
        }
    }
    return out;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 24-bit bottom-up DIB: the info header and the rows, each padded to 4 bytes.
std::vector<uint8_t> dib(const QImage& img) {
    const uint32_t w = static_cast<uint32_t>(img.width()), h = static_cast<uint32_t>(img.height());
    const uint32_t stride = (w * 3 + 3) & ~3u;
    std::vector<uint8_t> b;
    for (uint32_t v : {40u, w, h}) put32(b, v);
    put16(b, 1);
    put16(b, 24);
    for (uint32_t v : {0u, stride * h, 2835u, 2835u, 0u, 0u}) put32(b, v);
    for (int y = img.height() - 1; y >= 0; --y) {
        size_t rowStart = b.size();
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = img.pixel(x, y);
            b.push_back(static_cast<uint8_t>(qBlue(p)));
            b.push_back(static_cast<uint8_t>(qGreen(p)));
            b.push_back(static_cast<uint8_t>(qRed(p)));
        }
        while (b.size() - rowStart < stride) b.push_back(0);
    }
    return b;
}

// GIF with a global palette and one transparent index. The image data uses LZW codes without
// building on the table (a clear code every 250 literals keeps codes at 9 bits): larger than
// a compressing encoder, but short and obviously correct, and our frames are small.
class GifWriter {
  public:
    std::vector<uint8_t> write(const std::vector<QImage>& frames, int delayCs) {
        const int w = frames[0].width(), h = frames[0].height();
        std::map<QRgb, int> index;
        std::vector<QRgb> palette{kMagenta};
        index[kMagenta] = 0;
        std::vector<std::vector<uint8_t>> pixels;
        for (const QImage& f : frames) {
            std::vector<uint8_t> px;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    QRgb c = f.pixel(x, y) | 0xFF000000u;
                    auto it = index.find(c);
                    if (it == index.end()) {
                        if (palette.size() >= 256) throw std::runtime_error("over 256 colours");
                        it = index.emplace(c, static_cast<int>(palette.size())).first;
                        palette.push_back(c);
                    }
                    px.push_back(static_cast<uint8_t>(it->second));
                }
            }
            pixels.push_back(std::move(px));
        }
        std::vector<uint8_t> b{'G', 'I', 'F', '8', '9', 'a'};
        put16(b, static_cast<uint32_t>(w));
        put16(b, static_cast<uint32_t>(h));
        b.push_back(0xF7);  // global palette of 256 entries
        b.push_back(0);
        b.push_back(0);
        for (int i = 0; i < 256; ++i) {
            QRgb c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            b.push_back(static_cast<uint8_t>(qRed(c)));
            b.push_back(static_cast<uint8_t>(qGreen(c)));
            b.push_back(static_cast<uint8_t>(qBlue(c)));
        }
        const char loop[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
        b.insert(b.end(), loop, loop + sizeof loop - 1);
        for (const auto& px : pixels) {
            const uint8_t gce[] = {0x21, 0xF9, 0x04, 0x09, 0, 0, 0, 0};  // restore, transparent
            b.insert(b.end(), gce, gce + sizeof gce);
            b[b.size() - 4] = static_cast<uint8_t>(delayCs);
            b[b.size() - 3] = static_cast<uint8_t>(delayCs >> 8);
            b.push_back(0x2C);
            put32(b, 0);
            put16(b, static_cast<uint32_t>(w));
            put16(b, static_cast<uint32_t>(h));
            b.push_back(0);
            b.push_back(8);  // minimum code size
            std::vector<uint8_t> lzw = codes(px);
            for (size_t i = 0; i < lzw.size(); i += 255) {
                size_t n = std::min<size_t>(255, lzw.size() - i);
                b.push_back(static_cast<uint8_t>(n));
                b.insert(b.end(), lzw.begin() + static_cast<long>(i),
                         lzw.begin() + static_cast<long>(i + n));
            }
            b.push_back(0);
        }
        b.push_back(0x3B);
        return b;
    }

  private:
    std::vector<uint8_t> codes(const std::vector<uint8_t>& px) {
        std::vector<uint8_t> out;
        uint32_t acc = 0;
        int bits = 0;
        auto putCode = [&](uint32_t code) {
            acc |= code << bits;
            bits += 9;
            while (bits >= 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (size_t i = 0; i < px.size(); ++i) {
            if (i % 250 == 0) putCode(256);
            putCode(px[i]);
        }
        putCode(257);
        if (bits > 0) out.push_back(static_cast<uint8_t>(acc));
        return out;
    }
};

std::vector<uint8_t> animation(QSvgRenderer& svg, QSize size, double distance) {
    const int frameCount = 16;
    const double scale = size.width() / svg.viewBoxF().width();
    std::vector<QImage> frames;
    for (int i = 0; i < frameCount; ++i) {
        double t = static_cast<double>(i) / (frameCount - 1);
        double dx = distance >= 0 ? distance * t : -distance * (1 - t);
        double dy = -4.0 * std::sin(M_PI * t);
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        svg.render(&p, QStringLiteral("scene"), svg.boundsOnElement(QStringLiteral("scene")));
        QRectF m = svg.boundsOnElement(QStringLiteral("mover"));
        if (i > 0 && i < frameCount - 1)
            svg.render(&p, QStringLiteral("mover"), m.translated(std::round(dx), std::round(dy)));
        p.end();
        frames.push_back(keyed(img));
    }
    return GifWriter().write(frames, 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--png") {
        QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
        const int size = std::atoi(argv[3]);
        if (!svg.isValid() || size <= 0 || !render(svg, QSize(size, size)).save(argv[4], "PNG")) {
            std::fprintf(stderr, "zel_mkimagelib: cannot render %s to %s\n", argv[2], argv[4]);
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s images.txt images-folder output.dll\n"
                     "       %s --png picture.svg size output.png\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        QFile manifest(QString::fromLocal8Bit(argv[1]));
        if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const QString folder = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
        zel::ver::PeWriter pe(false);
        QTextStream in(&manifest);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() < 4) throw std::runtime_error("bad line: " + line.toStdString());
            QSvgRenderer svg(folder + f[2]);
            if (!svg.isValid()) throw std::runtime_error("bad picture: " + f[2].toStdString());
            const QStringList dims = f[3].split(QLatin1Char('x'));
            const QSize size(dims[0].toInt(), dims.value(1, dims[0]).toInt());
            const std::string name = f[1].toStdString();
            if (f[0] == QLatin1String("anim")) {
                pe.add("GIF", name, animation(svg, size, f.value(4).toDouble()));
            } else {
                QImage img = keyed(render(svg, size));
                if (f[0] == QLatin1String("cold")) img = cold(img);
                pe.add(zel::ver::kRtBitmap, name, dib(img));
            }
        }
        // No version resource: an internal name with the maker's prefix would make discovery take
        // the library for a client application.
        pe.write(argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel_mkimagelib: %s\n", e.what());
        return 1;
    }
    return 0;
}
