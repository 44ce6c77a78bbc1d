#pragma once
// The three OLE interfaces that the session data object, its format enumerator and the drop
// source implement, in their slot order. Objects are shared (std::shared_ptr is the reference
// count); no method lets an exception escape.
#include <memory>

#include "transfer/OleTypes.h"

namespace zel::ole {

class IEnumFormatEtc {
  public:
    virtual ~IEnumFormatEtc() = default;
    virtual HResult Next(uint32_t count, FormatEtc* entries, uint32_t* fetched) = 0;
    virtual HResult Skip(uint32_t count) = 0;
    virtual HResult Reset() = 0;
    virtual HResult Clone(std::shared_ptr<IEnumFormatEtc>& clone) = 0;
};

struct StatData;
class IAdviseSink;
class IEnumStatData;

class IDataObject {
  public:
    virtual ~IDataObject() = default;
    virtual HResult GetData(const FormatEtc& format, StgMedium& medium) = 0;
    virtual HResult GetDataHere(const FormatEtc& format, StgMedium& medium) = 0;
    virtual HResult QueryGetData(const FormatEtc& format) = 0;
    virtual HResult GetCanonicalFormatEtc(const FormatEtc& in, FormatEtc& out) = 0;
    virtual HResult SetData(const FormatEtc& format, StgMedium& medium, bool release) = 0;
    virtual HResult EnumFormatEtc(uint32_t direction,
                                  std::shared_ptr<IEnumFormatEtc>& enumerator) = 0;
    virtual HResult DAdvise(const FormatEtc& format, uint32_t advf, IAdviseSink* sink,
                            uint32_t* connection) = 0;
    virtual HResult DUnadvise(uint32_t connection) = 0;
    virtual HResult EnumDAdvise(std::shared_ptr<IEnumStatData>& enumerator) = 0;
};

class IDropSource {
  public:
    virtual ~IDropSource() = default;
    virtual HResult QueryContinueDrag(bool escapePressed, uint32_t keyState) = 0;
    virtual HResult GiveFeedback(uint32_t effect) = 0;
};

}  // namespace zel::ole
