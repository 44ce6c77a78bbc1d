// Qt asks a QMimeData for data only when a consumer wants it, which is exactly when the session
// data object must build it: the registry is read at paste or drop time, not at copy time.
#include "transfer/qt/TZelSessionMimeData.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>
#include <cstring>

#include "platform/temp/PrivateTempFolder.h"
#include "platform/text/TextEncodings.h"
#include "transfer/RegistryExport.h"
#include "transfer/SessionRecordBlock.h"
#include "transfer/TZelExportLogon.h"

namespace zel {

using namespace ole;

namespace {

// Presents a session data object to Qt as text, as the private record and as a file URL.
// newSessionMimeData builds the object through makeObject and wraps it; when Qt later calls
// retrieveData, fetch asks the object's GetData and the bytes become the wanted variant. A format
// the object refuses comes back as an empty variant. Pasting goes the other way: the record bytes
// found under the same private MIME name are passed to pasteSessionRecordBlock together with the
// target key.
const QString kTextMime = QStringLiteral("text/plain");
const QString kUriListMime = QStringLiteral("text/uri-list");

// Asks the object for one format in global memory (the stream for "FileContents").
std::optional<std::vector<uint8_t>> fetch(IDataObject& object, ClipFormat format, uint32_t tymed,
                                          int32_t index = -1) {
    StgMedium medium;
    if (object.GetData(FormatEtc{format, nullptr, dvAspectContent, index, tymed}, medium) != sOk)
        return std::nullopt;
    if (medium.tymed == tymedHGlobal && medium.hGlobal) return medium.hGlobal->bytes();
    if (medium.tymed == tymedIStream && medium.stream) {
        std::vector<uint8_t> out(medium.stream->size());
        size_t read = 0;
        medium.stream->read(out.data(), out.size(), &read);
        // read starts at 0 and the buffer is cut to it, so a short read never passes trailing
        // zeros off as data.
        out.resize(read);
        return out;
    }
    return std::nullopt;
}

}  // namespace

// Qt on Windows maps a MIME name of this form to the native clipboard format named in value. Copy
// and paste both build the name here and must agree on it to the letter.
QString sessionMimeType(const std::string& formatName) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QString::fromStdString(formatName));
}

// The name is read through the member, since the parameter has already been moved from; object_
// must therefore be declared before privateMime_. The object must have had its initSession call by
// now, because the MIME name is fixed here.
TZelSessionMimeData::TZelSessionMimeData(std::shared_ptr<TZelConfigDragDataObject> object)
    : object_(std::move(object)), privateMime_(sessionMimeType(object_->formatName())) {}

// A fixed list that reads no registry. A type listed here can still yield an empty variant when it
// is fetched.
QStringList TZelSessionMimeData::formats() const {
    return {kTextMime, privateMime_, kUriListMime};
}

bool TZelSessionMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant TZelSessionMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == kTextMime) return textData();
    if (mimeType == privateMime_) return recordData();
    if (mimeType == kUriListMime) return fileUrls();
    return {};
}

QVariant TZelSessionMimeData::textData() const {
    auto bytes = fetch(*object_, cfText, tymedHGlobal);
    if (!bytes) return {};
    // The block can be longer than its text; the count stops at the first zero and never runs past
    // the block.
    size_t n = ::strnlen(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string utf8 =
        windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), n));
    return QString::fromStdString(utf8);
}

QVariant TZelSessionMimeData::recordData() const {
    auto bytes = fetch(*object_, object_->privateFormat(), tymedHGlobal);
    if (!bytes) return {};
    // Passes the whole block, zero bytes included, unlike the text. QByteArray makes its own copy,
    // which is needed because bytes ends with this call.
    return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<qsizetype>(bytes->size()));
}

QVariant TZelSessionMimeData::fileUrls() const {
    try {
        auto descriptor = fetch(*object_, cfFileGroupDescriptor(), tymedHGlobal);
        // Index 0 is the one file the descriptor names; GetData refuses anything above it.
        auto contents = fetch(*object_, cfFileContents(), tymedIStream, 0);
        // The size check comes before the reads at fixed offsets: the name field covers bytes 76
        // to 335 of the 668.
        if (!descriptor || !contents || descriptor->size() < kFileGroupDescriptorSize) return {};
        const char* name =
            reinterpret_cast<const char*>(descriptor->data() + kFileDescriptorNameOffset);
        std::string fileName =
            platform::safeFileName(std::string(name, ::strnlen(name, kFileDescriptorNameLength)));
        // Made on the first request for files and then reused, so a copy that is never pasted as a
        // file creates no folder, and a repeated request writes to the same path again.
        if (folder_.empty()) folder_ = platform::programTempFolder().newSubfolder();
        std::string path = folder_ + "/" + fileName;
        writeFileReplacing(
            path,
            std::string_view(reinterpret_cast<const char*>(contents->data()), contents->size()),
            true);
        return QVariantList{QUrl::fromLocalFile(QString::fromStdString(path))};
    } catch (const std::exception&) {
        // A folder or file that cannot be written thus gives the consumer no URL instead of an
        // exception inside Qt's call.
        return {};
    }
}

namespace {

std::shared_ptr<TZelConfigDragDataObject> makeObject(const std::string& keyPath,
                                                     const std::string& formatName,
                                                     std::shared_ptr<reg::Hive> hive) {
    // Resolved before use, so that the logon setting and the session come from the same hive.
    if (!hive) hive = reg::Hive::current();
    auto object = std::make_shared<TZelConfigDragDataObject>(hive);
    // The logon setting is read now and stays with the object, while the session's values are read
    // at each GetData. A change of the setting after Copy therefore shows only in the next copy or
    // drag.
    object->initSession(keyPath, formatName, TZelExportLogon::readExportLogonInfo(hive));
    return object;
}

}  // namespace

// The caller owns the returned object until it hands it to the clipboard or a drag, which then
// deletes it.
TZelSessionMimeData* newSessionMimeData(const std::string& keyPath, const std::string& formatName,
                                        std::shared_ptr<reg::Hive> hive) {
    return new TZelSessionMimeData(makeObject(keyPath, formatName, std::move(hive)));
}

void copySessionToClipboard(const std::string& keyPath, const std::string& formatName,
                            std::shared_ptr<reg::Hive> hive) {
    // The clipboard takes ownership and keeps the object until other contents replace it, so a
    // later paste can still reach the session.
    QApplication::clipboard()->setMimeData(
        newSessionMimeData(keyPath, formatName, std::move(hive)));
}

bool pasteSessionFromMimeData(const QMimeData* data, const std::string& formatName,
                              reg::RegKey sessionKey) {
    const QString mime = sessionMimeType(formatName);
    // Only the private record is accepted, not plain text or files. Without it the target key is
    // left untouched.
    if (!data || !data->hasFormat(mime)) return false;
    QByteArray block = data->data(mime);
    return pasteSessionRecordBlock(sessionKey, reinterpret_cast<const uint8_t*>(block.constData()),
                                   static_cast<size_t>(block.size()));
}

}  // namespace zel
