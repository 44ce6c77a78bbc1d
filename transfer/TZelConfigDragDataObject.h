#pragma once
// The session data object handed to the clipboard and to drag-and-drop. It knows only the
// session's key path; every GetData builds the data from the registry at that moment.
//
// Formats, in this order (no target device, content aspect, index -1):
//   "FileGroupDescriptor" (global memory), "FileContents" (stream), CF_TEXT (global memory),
//   the private format "ZEL" + application (global memory).
// Results: see each method; formats outside the list give dvEFormatEtc; an index above 0 or a
// medium other than global memory or stream gives eUnexpected; nothing raises.
// The registry read is the program's hive unless a hive is given (tests).
#include <array>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "transfer/OleInterfaces.h"

namespace zel {

// The shell's formats, registered once when first asked.
ole::ClipFormat cfFileGroupDescriptor();
ole::ClipFormat cfFileContents();
ole::ClipFormat cfPerformedDropEffect();
// Registers the three shell formats (program start).
void registerShellFormats();

class TZelConfigDragDataObject final : public ole::IDataObject {
  public:
    explicit TZelConfigDragDataObject(std::shared_ptr<reg::Hive> hive = nullptr);

    ole::HResult GetData(const ole::FormatEtc& format, ole::StgMedium& medium) override;
    ole::HResult GetDataHere(const ole::FormatEtc& format, ole::StgMedium& medium) override;
    ole::HResult QueryGetData(const ole::FormatEtc& format) override;
    ole::HResult GetCanonicalFormatEtc(const ole::FormatEtc& in, ole::FormatEtc& out) override;
    ole::HResult SetData(const ole::FormatEtc& format, ole::StgMedium& medium,
                         bool release) override;
    ole::HResult EnumFormatEtc(uint32_t direction,
                               std::shared_ptr<ole::IEnumFormatEtc>& enumerator) override;
    ole::HResult DAdvise(const ole::FormatEtc& format, uint32_t advf, ole::IAdviseSink* sink,
                         uint32_t* connection) override;
    ole::HResult DUnadvise(uint32_t connection) override;
    ole::HResult EnumDAdvise(std::shared_ptr<ole::IEnumStatData>& enumerator) override;

    void initSession(const std::string& keyPath, const std::string& formatName, bool logonFlag);

    const std::string& keyPath() const { return keyPath_; }
    const std::string& formatName() const { return formatName_; }
    ole::ClipFormat privateFormat() const { return privateFormat_; }
    bool logonFlag() const { return logonFlag_; }
    // The four entries of the format list, in order.
    std::array<ole::FormatEtc, 4> formats() const;

  private:
    ole::HResult getFileGroupDescriptor(ole::StgMedium& medium);
    const std::shared_ptr<reg::Hive>& hive();

    std::shared_ptr<reg::Hive> hive_;
    std::string keyPath_;
    std::string formatName_;
    ole::ClipFormat privateFormat_ = 0;
    bool logonFlag_ = false;
};

class TZelDragEnumFormatEtc final : public ole::IEnumFormatEtc {
  public:
    explicit TZelDragEnumFormatEtc(const std::array<ole::FormatEtc, 4>& formats)
        : formats_(formats) {}
    ole::HResult Next(uint32_t count, ole::FormatEtc* entries, uint32_t* fetched) override;
    ole::HResult Skip(uint32_t count) override;
    ole::HResult Reset() override;
    ole::HResult Clone(std::shared_ptr<ole::IEnumFormatEtc>& clone) override;
    int position() const { return position_; }

  private:
    std::array<ole::FormatEtc, 4> formats_;
    int position_ = 0;
};

class TZelDropSource final : public ole::IDropSource {
  public:
    ole::HResult QueryContinueDrag(bool escapePressed, uint32_t keyState) override;
    ole::HResult GiveFeedback(uint32_t effect) override;
};

// Offsets of the file group descriptor block (one ANSI file descriptor after the item count).
inline constexpr size_t kFileGroupDescriptorSize = 668;
inline constexpr size_t kFileDescriptorNameOffset = 4 + 72;
inline constexpr size_t kFileDescriptorNameLength = 260;

}  // namespace zel
