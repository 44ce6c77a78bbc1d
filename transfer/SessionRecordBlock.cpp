// The block arrives from the clipboard, where any program may have put bytes under our format
// name; its counts and lengths are therefore treated as claims to check, never as sizes to trust.
#include "transfer/SessionRecordBlock.h"

#include "platform/UiServices.h"
#include "platform/text/TextEncodings.h"

namespace zel {

namespace {

// Compared with the length in the block, in Windows-1252 bytes; the decoded UTF-8 name may be
// longer.
constexpr size_t kMaxNameLength = 16383;
// Name length, separator, type, data length, separator: 14 bytes for a record with an empty name
// and no data.
constexpr size_t kSmallestRecord = 4 + 1 + 4 + 4 + 1;

// The types whose data changes between UTF-8 and Windows-1252. Writer and reader both ask here, so
// a type added for one is converted back by the other.
bool isStringType(uint32_t type) {
    return type == reg::regSz || type == reg::regExpandSz || type == reg::regMultiSz;
}

// Low byte first on any machine: 0x0102 goes out as 02 01 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A view into the vector, valid only until the vector changes; readRecords therefore converts into
// a separate string before it assigns to the same data.
std::string_view textOf(const std::vector<uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// A forward cursor over a block it does not own. Each read calls need() before it touches a byte
// or moves, so pos_ never passes size_ and left() cannot wrap below zero.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : p_(data), size_(size) {}
    size_t left() const { return size_ - pos_; }
    uint32_t u32(const char* what) {
        need(4, what);
        uint32_t v = static_cast<uint32_t>(p_[pos_]) | (static_cast<uint32_t>(p_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(p_[pos_ + 2]) << 16) |
                     (static_cast<uint32_t>(p_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    // Gives a pointer into the caller's block, not a copy.
    const uint8_t* bytes(size_t n, const char* what) {
        need(n, what);
        const uint8_t* at = p_ + pos_;
        pos_ += n;
        return at;
    }
    void separator(const char* what) {
        need(1, what);
        if (p_[pos_] != 0) throw RecordBlockError(std::string("missing separator after ") + what);
        ++pos_;
    }

  private:
    void need(size_t n, const char* what) {
        // Compared with the rest instead of adding n to pos_, because that sum could overflow for
        // a huge claimed length.
        if (n > left()) throw RecordBlockError(std::string("the block ends inside ") + what);
    }
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
};

void readRecords(Reader& in, uint32_t count, std::vector<SessionRecord>& out) {
    // Must come before reserve(), or a false count could ask for gigabytes. With 30 bytes left, 30
    // / 14 allows two records at most.
    if (count > in.left() / kSmallestRecord)
        throw RecordBlockError("the record count exceeds the data");
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        SessionRecord r;
        uint32_t nameLength = in.u32("a name length");
        if (nameLength > kMaxNameLength) throw RecordBlockError("a value name is too long");
        const uint8_t* name = in.bytes(nameLength, "a value name");
        r.name = windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(name), nameLength));
        in.separator("a value name");
        r.type = in.u32("a value type");
        uint32_t dataLength = in.u32("a data length");
        const uint8_t* data = in.bytes(dataLength, "value data");
        r.data.assign(data, data + dataLength);
        in.separator("value data");
        // REG_MULTI_SZ is left out because appendSessionRecord adds no zero to it; its own zeros
        // are data.
        if ((r.type == reg::regSz || r.type == reg::regExpandSz) && !r.data.empty() &&
            r.data.back() == 0) {
            // Stored without the terminating zero that the block carries; zero characters inside
            // the text are part of the value and stay.
            r.data.pop_back();
        }
        if (isStringType(r.type)) {
            const std::string utf8 = windows1252ToUtf8(textOf(r.data));
            r.data.assign(utf8.begin(), utf8.end());
        }
        out.push_back(std::move(r));
    }
}

}  // namespace

// The name is converted before it is measured, since the length counts Windows-1252 bytes: "é" is
// two bytes in UTF-8 but one here. A REG_DWORD named "Server" takes 4 + 6 + 1 + 4 + 4 + 4 + 1 = 24
// bytes.
void appendSessionRecord(std::vector<uint8_t>& out, const reg::RegValue& value) {
    const std::string name = utf8ToWindows1252(value.name);
    putU32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    putU32(out, value.type);
    if (isStringType(value.type)) {
        std::string data = utf8ToWindows1252(textOf(value.data));
        // The registry reports REG_SZ and REG_EXPAND_SZ data with the terminating zero.
        if (value.type != reg::regMultiSz) data.push_back('\0');
        // The length includes the zero added above: "ABC" is written with length 4, and the
        // separator follows as a second zero.
        putU32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    } else {
        putU32(out, static_cast<uint32_t>(value.data.size()));
        out.insert(out.end(), value.data.begin(), value.data.end());
    }
    out.push_back(0);
}

SessionRecords parseSessionRecordBlock(const uint8_t* data, size_t size) {
    // A null pointer with size 0 passes here and fails at the first count, as a block that ends
    // too early.
    if (!data && size) throw RecordBlockError("no data");
    Reader in(data, size);
    uint32_t sessionCount = in.u32("the session value count");
    uint32_t aclCount = in.u32("the ACL value count");
    // Added in 64 bits, because 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and pass. readRecords
    // checks each count again, as the session records may have used more than the smallest size.
    if (static_cast<uint64_t>(sessionCount) + aclCount > in.left() / kSmallestRecord)
        throw RecordBlockError("the record counts exceed the data");
    SessionRecords records;
    readRecords(in, sessionCount, records.sessionValues);
    readRecords(in, aclCount, records.aclValues);
    return records;
}

// Values already in the key that the records do not name stay as they are; nothing is deleted
// first. An exception on the way skips the commit.
void writeSessionRecords(reg::RegKey sessionKey, const SessionRecords& records) {
    reg::Hive::Transaction tx(*sessionKey.hive());
    for (const auto& r : records.sessionValues) sessionKey.setValue(r.name, r.type, r.data);
    if (!records.aclValues.empty()) {
        auto acls = sessionKey.createSubkey("DefaultACLs");
        for (const auto& r : records.aclValues) acls.setValue(r.name, r.type, r.data);
    }
    tx.commit();
}

// Parsing ends before the first write, so a bad block leaves the key untouched. Only
// RecordBlockError is turned into a message and false; a registry error from the writing goes on
// to the caller.
bool pasteSessionRecordBlock(reg::RegKey sessionKey, const uint8_t* data, size_t size) {
    SessionRecords records;
    try {
        records = parseSessionRecordBlock(data, size);
    } catch (const RecordBlockError& e) {
        reportDamagedRecordBlock(e);
        return false;
    }
    writeSessionRecords(sessionKey, records);
    return true;
}

// The error's text appears inside the parentheses, so the messages thrown in this code are read by
// users and should stay short phrases.
void reportDamagedRecordBlock(const RecordBlockError& error) {
    uiServices().messageBox("Error",
                            std::string("Session Paste Error:\r\nThe session data on the "
                                        "clipboard is damaged (") +
                                error.what() + "); nothing was pasted.",
                            MsgIcon::error, MsgButtons::ok);
}

}  // namespace zel
