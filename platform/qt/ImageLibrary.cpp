// The library is a resource-only PE file read with the same bounds-checked reader as program
// files. Bitmaps are stored as DIBs (no file header), so a BMP file header is put in front before
// Qt decodes them; animations are GIF data handed to QMovie through a buffer the movie owns.
#include "platform/qt/ImageLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/versioninfo/ByteSource.h"
#include "platform/versioninfo/PeResources.h"

namespace zel {

namespace {

// Animations sit under a resource type given by this name, while bitmaps use a predefined type.
constexpr char kAnimationType[] = "GIF";

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// BMP file header (14 bytes) + the DIB; the pixel offset counts the palette of paletted DIBs.
QByteArray bmpFile(const std::vector<uint8_t>& dib) {
    // 40 bytes is the size of the basic DIB header; the fixed reads below go no further than byte
    // 35.
    if (dib.size() < 40) return {};
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(dib[at]) | (static_cast<uint32_t>(dib[at + 1]) << 8) |
               (static_cast<uint32_t>(dib[at + 2]) << 16) |
               (static_cast<uint32_t>(dib[at + 3]) << 24);
    };
    const uint32_t headerSize = u32(0);
    const uint16_t bitCount = static_cast<uint16_t>(dib[14] | (dib[15] << 8));
    const uint32_t compression = u32(16);
    uint32_t colours = u32(32);
    // A colour count of 0 means the full palette for the depth: 4 bits give 16 entries, 8 bits
    // give 256. Deeper images without a count have no palette.
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    if (colours > 256 || headerSize < 40 || headerSize > dib.size()) return {};
    // Palette entries take 4 bytes each, and compression 3 (bit fields) adds three 4-byte colour
    // masks. An 8-bit DIB with a 40-byte header and a full palette gives 14 + 40 + 1024 = 1078.
    // The 64-bit sum cannot wrap before the check against the data size.
    uint64_t offset = 14ull + headerSize + 4ull * colours + (compression == 3 ? 12 : 0);
    if (offset > 14 + dib.size()) return {};
    QByteArray out;
    out.reserve(static_cast<qsizetype>(14 + dib.size()));
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.append(static_cast<char>(v >> (8 * i)));
    };
    out.append("BM", 2);
    put(static_cast<uint32_t>(14 + dib.size()), 4);
    put(0, 4);
    put(static_cast<uint32_t>(offset), 4);
    out.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    return out;
}

}  // namespace

// Members are destroyed in reverse order, so the resources go before the source they were opened
// on, and the source before the bytes. Keep this order. The error starts as "no such file", which
// errorText gives until a load is tried.
struct ImageLibrary::Data {
    std::vector<uint8_t> bytes;
    std::unique_ptr<ver::MemoryByteSource> source;
    std::optional<ver::PeResources> resources;
    QString error = systemText(ENOENT);
};

ImageLibrary::ImageLibrary() : d_(std::make_unique<Data>()) {}
// Defined here because unique_ptr needs the complete Data type to delete it.
ImageLibrary::~ImageLibrary() = default;

ImageLibrary& ImageLibrary::instance() {
    static ImageLibrary lib;
    return lib;
}

// The new Data replaces the old one before the file is opened, so a failed load never leaves
// earlier pictures available.
bool ImageLibrary::load(const QString& path) {
    d_ = std::make_unique<Data>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        int error = file.exists() ? EACCES : ENOENT;
        // A directory also exists but cannot be opened as a file, so it is told apart from a file
        // without read permission.
        if (file.exists() && QFileInfo(path).isDir()) error = EISDIR;
        d_->error = systemText(error);
        return false;
    }
    const QByteArray all = file.readAll();
    d_->bytes.assign(all.begin(), all.end());
    d_->source = std::make_unique<ver::MemoryByteSource>(d_->bytes);
    d_->resources = ver::PeResources::open(*d_->source);
    if (!d_->resources) {
        // Starting afresh also frees the bytes of the rejected file.
        d_ = std::make_unique<Data>();
        d_->error = systemText(ENOEXEC);  // not a library this system can load
        return false;
    }
    d_->error.clear();
    return true;
}

bool ImageLibrary::isLoaded() const {
    return d_->resources.has_value();
}

QString ImageLibrary::errorText() const {
    return d_->error;
}

QPixmap ImageLibrary::bitmap(const QString& name) const {
    if (!d_->resources) return QPixmap();
    auto dib = d_->resources->find(ver::kRtBitmap, name.toStdString());
    if (!dib) return QPixmap();
    QImage img;
    // bmpFile returns an empty array for a DIB it rejects; decoding that fails too, so both cases
    // end in a null pixmap.
    if (!img.loadFromData(bmpFile(*dib), "BMP")) return QPixmap();
    // The loop below needs exactly one 32-bit QRgb per pixel, which paletted or 24-bit images do
    // not have.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // The mask leaves out alpha, so 0xFFFF00FF matches and becomes 0, fully transparent. Only
    // exact magenta matches: 0xFFFE00FF stays visible.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FF00FFu) line[x] = 0;
    }
    return QPixmap::fromImage(img);
}

QMovie* ImageLibrary::animation(const QString& name, QObject* parent) const {
    if (!d_->resources) return nullptr;
    auto gif = d_->resources->find(kAnimationType, name.toStdString());
    if (!gif) return nullptr;
    auto* movie = new QMovie(parent);
    auto* buffer = new QBuffer(movie);
    // setData copies the bytes, so the movie can go on reading frames after gif is gone.
    buffer->setData(reinterpret_cast<const char*>(gif->data()),
                    static_cast<qsizetype>(gif->size()));
    buffer->open(QIODevice::ReadOnly);
    movie->setFormat("GIF");
    movie->setDevice(buffer);
    if (!movie->isValid()) {
        // Deleting the movie also deletes its child buffer and takes it off the parent's list of
        // children.
        delete movie;
        return nullptr;
    }
    return movie;
}

// Resources may be identified by number or by name; a number is listed as decimal text, so 101
// becomes "101". An unloaded library gives an empty list.
static QStringList namesOf(const std::optional<ver::PeResources>& res, const ver::ResId& type) {
    QStringList out;
    if (!res) return out;
    for (const auto& id : res->names(type))
        out << (id.isNumber() ? QString::number(id.number()) : QString::fromStdString(id.name()));
    return out;
}

QStringList ImageLibrary::bitmapNames() const {
    return namesOf(d_->resources, ver::kRtBitmap);
}
QStringList ImageLibrary::animationNames() const {
    return namesOf(d_->resources, kAnimationType);
}

}  // namespace zel
