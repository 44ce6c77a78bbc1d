// The object renders lazily: a clipboard or drop target may ask long after Copy, and must get
// the session as it is then. Every method answers with a result code, never an exception,
// because the OLE caller on the other side cannot handle one.
#include "transfer/TZelConfigDragDataObject.h"

#include <cstring>

#include "transfer/RegistryExport.h"

namespace zel {

using namespace ole;

// Offers one session to OLE in four formats and builds the data anew for each GetData call.
// initSession records what to read and registers the private format; formats() is the one list
// that QueryGetData searches and EnumFormatEtc hands to an enumerator. GetData answers the
// descriptor from the format name alone and builds the other formats from the hive. The shell
// format numbers live in function-local statics, so they are registered on first use and shared by
// all objects. The drop source holds no session data and only steers the drag.
ClipFormat cfFileGroupDescriptor() {
    static ClipFormat f = registerClipboardFormat("FileGroupDescriptor");
    return f;
}
ClipFormat cfFileContents() {
    static ClipFormat f = registerClipboardFormat("FileContents");
    return f;
}
ClipFormat cfPerformedDropEffect() {
    static ClipFormat f = registerClipboardFormat("Performed DropEffect");
    return f;
}
void registerShellFormats() {
    cfFileGroupDescriptor();
    cfFileContents();
    cfPerformedDropEffect();
}

TZelConfigDragDataObject::TZelConfigDragDataObject(std::shared_ptr<reg::Hive> hive)
    : hive_(std::move(hive)) {}

// A hive given to the constructor wins; otherwise the current one is fetched on first use and
// kept, so later calls on this object read the same hive.
const std::shared_ptr<reg::Hive>& TZelConfigDragDataObject::hive() {
    if (!hive_) hive_ = reg::Hive::current();
    return hive_;
}

// Stores the path without reading the session. Until this has run, privateFormat_ is 0 and the
// private format can be neither queried nor fetched. The logon flag stays as passed here, however
// late GetData is called.
void TZelConfigDragDataObject::initSession(const std::string& keyPath,
                                           const std::string& formatName, bool logonFlag) {
    keyPath_ = keyPath;
    formatName_ = formatName;
    logonFlag_ = logonFlag;
    privateFormat_ = registerClipboardFormat(formatName);
}

std::array<FormatEtc, 4> TZelConfigDragDataObject::formats() const {
    auto entry = [](ClipFormat f, uint32_t tymed) {
        return FormatEtc{f, nullptr, dvAspectContent, -1, tymed};
    };
    return {entry(cfFileGroupDescriptor(), tymedHGlobal), entry(cfFileContents(), tymedIStream),
            entry(cfText, tymedHGlobal), entry(privateFormat_, tymedHGlobal)};
}

HResult TZelConfigDragDataObject::getFileGroupDescriptor(StgMedium& medium) {
    // The zero fill matters: the code writes only the count's low byte and the name, and relies on
    // the rest being zero.
    auto block = GlobalMemory::allocate(kFileGroupDescriptorSize,
                                        gmemMoveable | gmemZeroInit | gmemDdeShare);
    if (!block) return eUnexpected;
    uint8_t* p = block->lock();
    p[0] = 1;  // one item; the descriptor gives no size, time or attributes (flags 0)
    std::string name = formatName_ + ".REG";
    // Leaves room for the closing zero. A name of 304 bytes is cut to 259, fills offsets 76 to
    // 334, and byte 335 stays zero.
    if (name.size() > kFileDescriptorNameLength - 1) name.resize(kFileDescriptorNameLength - 1);
    std::memcpy(p + kFileDescriptorNameOffset, name.data(), name.size());
    block->unlock();
    medium.tymed = tymedHGlobal;
    medium.hGlobal = std::move(block);
    return sOk;
}

HResult TZelConfigDragDataObject::GetData(const FormatEtc& format, StgMedium& medium) {
    // Cleared first, so that a refused request leaves no old data in the caller's medium.
    medium = StgMedium{};
    HResult result = dvEFormatEtc;
    try {
        if (format.cfFormat == cfFileGroupDescriptor()) return getFileGroupDescriptor(medium);
        const bool text = format.cfFormat == cfText || format.cfFormat == cfFileContents();
        // An unregistered private format is 0, and a request for format 0 must not match it.
        if (!text && !(privateFormat_ != 0 && format.cfFormat == privateFormat_)) return result;
        // There is a single item, so only index 0 or the general -1 gets past this.
        if (format.lindex > 0) return eUnexpected;
        auto block = buildSessionData(hive(), logonFlag_, keyPath_,
                                      text ? SessionDataForm::text : SessionDataForm::record);
        if (!block) return eUnexpected;
        // Global memory is tried first: a request that allows both media gets the block, not the
        // stream.
        if (format.tymed & tymedHGlobal) {
            medium.tymed = tymedHGlobal;
            medium.hGlobal = std::move(block);
            return sOk;
        }
        if (format.tymed & tymedIStream) {
            auto stream = std::make_shared<MemoryStream>();
            const uint8_t* p = block->lock();
            size_t size = block->size();
            // Text ends at its first zero byte, so the stream carries no terminator into the file.
            // The record form keeps the full block size, because a zero byte does not end it.
            if (text) size = ::strnlen(reinterpret_cast<const char*>(p), size);
            HResult w = stream->write(p, size, nullptr);
            block->unlock();
            if (w != sOk) return eUnexpected;
            // Writing left the position at the end; without the rewind the receiver would start
            // reading there and find nothing.
            stream->seek(0, SeekOrigin::set, nullptr);
            block.reset();
            medium.tymed = tymedIStream;
            medium.stream = std::move(stream);
            return sOk;
        }
        return eUnexpected;
    } catch (...) {
        releaseStgMedium(medium);
        return eUnexpected;
    }
}

HResult TZelConfigDragDataObject::GetDataHere(const FormatEtc&, StgMedium&) {
    return dvEFormatEtc;
}

// Matches on the format number alone; medium and index are judged in GetData. The test for 0 keeps
// a private format that is not yet registered from matching.
HResult TZelConfigDragDataObject::QueryGetData(const FormatEtc& format) {
    try {
        for (const auto& f : formats())
            if (f.cfFormat != 0 && f.cfFormat == format.cfFormat) return sOk;
    } catch (...) {
        return eUnexpected;
    }
    return dvEFormatEtc;
}

HResult TZelConfigDragDataObject::GetCanonicalFormatEtc(const FormatEtc&, FormatEtc& out) {
    // Cleared although the call fails, so that the caller never finds a stale device pointer.
    out.ptd = nullptr;
    return eNotImpl;
}

HResult TZelConfigDragDataObject::SetData(const FormatEtc& format, StgMedium& medium,
                                          bool release) {
    try {
        if (format.cfFormat != cfPerformedDropEffect()) return dvEFormatEtc;
        // With release set, the medium now belongs to this object and must be freed here;
        // otherwise the caller still owns it. The reported effect itself is not read.
        if (release) releaseStgMedium(medium);
        return sOk;
    } catch (...) {
        return eUnexpected;
    }
}

HResult TZelConfigDragDataObject::EnumFormatEtc(uint32_t direction,
                                                std::shared_ptr<IEnumFormatEtc>& enumerator) {
    // Emptied before any check, so every failing path leaves the caller with a null enumerator.
    enumerator.reset();
    if (direction != dataDirGet) return eNotImpl;
    try {
        enumerator = std::make_shared<TZelDragEnumFormatEtc>(formats());
        return sOk;
    } catch (...) {
        return eUnexpected;
    }
}

HResult TZelConfigDragDataObject::DAdvise(const FormatEtc&, uint32_t, IAdviseSink*, uint32_t*) {
    return oleEAdviseNotSupported;
}

HResult TZelConfigDragDataObject::DUnadvise(uint32_t) {
    return oleEAdviseNotSupported;
}

HResult TZelConfigDragDataObject::EnumDAdvise(std::shared_ptr<IEnumStatData>& enumerator) {
    enumerator.reset();
    return oleEAdviseNotSupported;
}

// Hands out one entry per call. position_ runs from 0 to 4, and at 4 the list is used up until
// Reset. On sFalse neither entries nor fetched is written.
HResult TZelDragEnumFormatEtc::Next(uint32_t count, FormatEtc* entries, uint32_t* fetched) {
    if (count != 1 || !entries) return sFalse;
    if (position_ >= static_cast<int>(formats_.size())) return sFalse;
    entries[0] = formats_[position_++];
    if (fetched) *fetched = 1;
    return sOk;
}

HResult TZelDragEnumFormatEtc::Skip(uint32_t) {
    return sFalse;
}

HResult TZelDragEnumFormatEtc::Reset() {
    position_ = 0;
    return sOk;
}

HResult TZelDragEnumFormatEtc::Clone(std::shared_ptr<IEnumFormatEtc>& clone) {
    clone.reset();
    try {
        clone = std::make_shared<TZelDragEnumFormatEtc>(formats_);
        return sOk;
    } catch (...) {
        return eUnexpected;
    }
}

// Escape is tested first, so it cancels even when the button is released at the same moment. Any
// bit left in keyState keeps the drag going; 0 means drop.
HResult TZelDropSource::QueryContinueDrag(bool escapePressed, uint32_t keyState) {
    if (escapePressed) return dragDropSCancel;
    return keyState != 0 ? sOk : dragDropSDrop;
}

HResult TZelDropSource::GiveFeedback(uint32_t) {
    return dragDropSUseDefaultCursors;
}

}  // namespace zel
