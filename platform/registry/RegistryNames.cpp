// What every registry backend shares: the path and name rules, the value helpers and the
// program-wide hive. Keeping them here makes both backends find, compare and encode names alike.
#include "platform/registry/Registry.h"
#include "platform/registry/VisitLimit.h"

#include <algorithm>
#include <mutex>

#include "platform/text/TextEncodings.h"

namespace zel::reg {

std::vector<uint8_t> textOfStoredString(uint32_t type, std::span<const uint8_t> stored) {
    std::u16string units = utf16leUnits(
        std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
    type &= ~kStoredStringForm;
    if (type != regMultiSz && !units.empty() && units.back() == u'\0') units.pop_back();
    const std::string text = utf16ToUtf8Escaped(units);
    return std::vector<uint8_t>(text.begin(), text.end());
}

namespace {

// Upper-cases ASCII letters and the Latin-1 letters of UTF-8 (U+00E0..U+00FE except U+00F7).
std::string fold(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Path helpers

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string joinPath(std::string_view a, std::string_view b) {
    std::string out(a);
    while (!out.empty() && out.back() == '\\') out.pop_back();
    size_t skip = 0;
    while (skip < b.size() && b[skip] == '\\') ++skip;
    out += '\\';
    out += b.substr(skip);
    return out;
}

std::string foldName(std::string_view name) {
    return fold(name);
}

// The same rule as fold(), compared byte by byte without building the folded copies: callers
// look names up in tables many times per value, and the copies cost more than the comparison.
// fold() keeps the length, and a byte is 0xC3 after folding only when it was 0xC3 before, so while
// the folded prefixes agree both names are in the same state (after a lead byte 0xC3 or not).
bool namesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto ascii = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    auto latin = [](unsigned char d) { return d >= 0xA0 && d <= 0xBE && d != 0xB7 ? d - 0x20 : d; };
    bool afterLead = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (afterLead) {
            if (latin(ca) != latin(cb)) return false;
            afterLead = false;
        } else {
            if (ascii(ca) != ascii(cb)) return false;
            afterLead = ca == 0xC3 && i + 1 < a.size();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// RegValue

std::string RegValue::text() const {
    return RegValueView{type, {reinterpret_cast<const char*>(data.data()), data.size()}}.text();
}

std::optional<uint32_t> RegValue::dword() const {
    return RegValueView{type, {reinterpret_cast<const char*>(data.data()), data.size()}}.dword();
}

std::string RegValueView::text() const {
    return std::string(data.substr(0, std::min(data.find('\0'), data.size())));
}

std::optional<uint32_t> RegValueView::dword() const {
    if (type != regDword || data.size() != 4) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void checkVisitedNames(size_t count) {
    if (count > kMostVisitedNames)
        throw std::invalid_argument("visitSubkeys: more than " +
                                    std::to_string(kMostVisitedNames) + " names");
}

namespace {

std::mutex currentMutex;
std::shared_ptr<Hive> currentHive;

}  // namespace

std::shared_ptr<Hive> Hive::current() {
    std::lock_guard lock(currentMutex);
    if (!currentHive) currentHive = open(defaultPath());
    return currentHive;
}

void Hive::setCurrent(std::shared_ptr<Hive> hive) {
    std::lock_guard lock(currentMutex);
    currentHive = std::move(hive);
}

namespace {

// Held while the observer runs, so that it is never replaced (and destroyed) during a call.
std::mutex lockWaitMutex;
Hive::LockWaitObserver lockWaitObserver;

}  // namespace

Hive::LockWaitObserver Hive::setLockWaitObserver(LockWaitObserver observer) {
    std::lock_guard lock(lockWaitMutex);
    std::swap(lockWaitObserver, observer);
    return observer;
}

void Hive::notifyLockWait(bool waiting) noexcept {
    std::lock_guard lock(lockWaitMutex);
    if (!lockWaitObserver) return;
    try {
        lockWaitObserver(waiting);
    } catch (...) {
        // An indicator that fails must not turn a write into a failure.
    }
}

std::string RegKey::name() const {
    size_t p = path_.rfind('\\');
    return p == std::string::npos ? path_ : path_.substr(p + 1);
}

Hive::ReadTransaction::ReadTransaction(Hive& hive) : hive_(hive) {
    hive_.beginRead();
}

Hive::ReadTransaction::~ReadTransaction() {
    hive_.endRead();
}

Hive::Transaction::Transaction(Hive& hive) : hive_(hive), depth_(hive.beginTransaction()) {}

Hive::Transaction::~Transaction() {
    if (!done_) hive_.rollbackTransaction();
}

void Hive::Transaction::commit() {
    if (done_) return;
    done_ = true;
    hive_.commitTransaction();
}

RegKey::RegKey(std::shared_ptr<Hive> hive, int64_t id, std::string path,
               std::shared_ptr<void> handle)
    : hive_(std::move(hive)), id_(id), path_(std::move(path)), handle_(std::move(handle)) {}

const RegValue* RegKey::SubkeyValues::find(std::string_view valueName) const {
    for (const auto& v : values)
        if (namesEqual(v.name, valueName)) return &v;
    return nullptr;
}

void RegKey::setString(std::string_view name, std::string_view text) {
    setValue(name, regSz, std::vector<uint8_t>(text.begin(), text.end()));
}

void RegKey::setExpandString(std::string_view name, std::string_view text) {
    setValue(name, regExpandSz, std::vector<uint8_t>(text.begin(), text.end()));
}

void RegKey::setDword(std::string_view name, uint32_t value) {
    setValue(name, regDword,
             {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

void RegKey::setBinary(std::string_view name, const std::vector<uint8_t>& data) {
    setValue(name, regBinary, data);
}

void RegKey::setMultiString(std::string_view name, const std::vector<std::string>& items) {
    std::vector<uint8_t> data;
    for (const auto& item : items) {
        data.insert(data.end(), item.begin(), item.end());
        data.push_back(0);
    }
    data.push_back(0);
    setValue(name, regMultiSz, data);
}

}  // namespace zel::reg
