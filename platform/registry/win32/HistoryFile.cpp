// The history file on disk: where it lives, its index, the lock, appends and compaction.
//
// Every read and write opens the file anew and shares it for reading, writing and deleting, so
// that a compaction in another process can move a new file over it; the generation in the header
// tells whether the index still describes the file that is there now.
#include "platform/registry/win32/HistoryFile.h"

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "platform/win32/FileWrites.h"
#include "platform/win32/PrivateSecurity.h"
#include "platform/win32/WideText.h"

namespace zel::reg::win32hive {

using win32::narrow;
using win32::PrivateSecurity;
using win32::widen;

namespace {

// Keeps a log of history entries as an in-memory map that is built by replaying the file.
// refresh() picks up at goodEnd_, checks each record's length and CRC and hands its body to
// apply(), which adds an entry or changes the state of earlier ones. append() refreshes first,
// writes behind goodEnd_ and feeds the same records to apply(), so the map matches the file
// without a second read. compactIfWorthIt() uses the byte counts kept by apply() to decide on a
// rewrite. Callers of append(), nextId() and compactIfWorthIt() hold the lock across the whole
// sequence, since goodEnd_ and the ids must not move in between.
constexpr auto kLockWait = std::chrono::seconds(60);
// Compaction waits until the dead records weigh at least this much and more than the live ones.
constexpr uint64_t kLeastWorthCompacting = 64 * 1024;
constexpr size_t kLongestReadableName = 80;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void ioFailure(const std::string& what, const std::wstring& path) {
    // Taken before the message is built, because the calls that build it may change the thread's
    // last error.
    const DWORD error = GetLastError();
    throw RegistryError(RegError::ioError, "Cannot " + what + " the history file " +
                                               narrow(path) + ": " + win32::systemMessage(error));
}

[[noreturn]] void damaged(const std::wstring& path) {
    throw RegistryError(RegError::badHive, "The history file " + narrow(path) + " is damaged");
}

// The result becomes part of file names that stay on disk. Changing the hash would make existing
// histories be looked for under other names.
uint64_t nameHash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    // The bytes are read as unsigned: a negative char would be sign-extended and flip the upper
    // bits of the hash as well.
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

uint64_t newGeneration() {
    // One engine serves the whole process, so successive calls draw successive numbers. The
    // process id fills the upper 32 bits of the seed, over the 32 bits of the random device.
    static std::mt19937_64 engine{std::random_device{}() ^
                                  (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                                  GetTickCount64()};
    // Zero is drawn again, so no file written here carries generation 0.
    uint64_t g = 0;
    while (g == 0) g = engine();
    return g;
}

// Reads exactly size bytes from a given offset, or returns false. Reaching the end of the file
// early counts as failure, and the buffer may then be partly filled.
bool readAt(HANDLE file, uint64_t at, void* into, size_t size) {
    OVERLAPPED where{};
    auto* out = static_cast<uint8_t*>(into);
    while (size > 0) {
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile takes a 32-bit count, so large reads go in pieces of at most 16 MiB: 40 MiB is
        // read as 16, 16 and 8. The offset is set anew for each piece.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
        DWORD got = 0;
        if (!ReadFile(file, out, chunk, &got, &where) || got == 0) return false;
        out += got;
        at += got;
        size -= got;
    }
    return true;
}

bool writeAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    return win32::writeAll(file, bytes.data(), bytes.size());
}

// How a record that does not read whole ends the good part of the file: cut short or failing its
// CRC at the very end is a torn tail; zeros to the end are what a system crash leaves of one.
bool tornTail(HANDLE file, uint64_t at, uint64_t size, uint32_t length) {
    // A length above the limit is never taken for a torn tail, so refresh() reports the file as
    // damaged.
    if (length > kLargestRecord) return false;
    if (length == 0) {
        // At most 64 KiB of zeros pass as a tail. With more than that left in the file the answer
        // is false, before anything is read.
        std::vector<uint8_t> rest(static_cast<size_t>(std::min<uint64_t>(size - at, 1 << 16)));
        if (size - at > rest.size() || !readAt(file, at, rest.data(), rest.size())) return false;
        for (uint8_t b : rest)
            if (b != 0) return false;
        return true;
    }
    // True when the record would reach the end of the file or go past it. With a frame of 8 bytes,
    // a record at 1000 with length 50 ends at 1058: in a file of 1058 bytes or fewer it is a torn
    // tail, in one of 1100 bytes it is damage, because something follows it.
    return at + kRecordFrame + length >= size;
}

}  // namespace

struct HistoryFile::Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { close(); }
    // May be called early and again by the destructor: the handle is marked invalid after the
    // first close, so it is not closed twice.
    void close() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    uint64_t size() const {
        LARGE_INTEGER n{};
        // A failed query gives 0, which refresh() treats like a file too short to hold a header.
        return GetFileSizeEx(h, &n) ? static_cast<uint64_t>(n.QuadPart) : 0;
    }
};

std::wstring historyFolder() {
    std::wstring base;
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
    // When the buffer is too small, the call returns the size it needs, which is MAX_PATH or more,
    // and the buffer is not usable. That case and an unset variable both go on to the shell's
    // folder.
    if (n > 0 && n < MAX_PATH) {
        base = buffer;
    } else if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE,
                                          nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        base = buffer;
    }
    if (base.empty()) return {};
    const std::wstring ours = base + L"\\ZEL Session Manager";
    CreateDirectoryW(ours.c_str(), nullptr);
    const std::wstring folder = ours + L"\\History";
    PrivateSecurity security(true, PrivateSecurity::Grantee::user);
    CreateDirectoryW(folder.c_str(), security.attributes());
    // The results of the CreateDirectoryW calls are not looked at, since failing because the
    // folder exists is the normal case. What counts is whether a folder is there now.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return folder;
}

std::wstring historyFileOf(const std::string& rootPath) {
    const std::wstring folder = historyFolder();
    if (folder.empty()) return {};
    // The readable name and the hash both come from the folded path, so locations that fold alike
    // share one file.
    const std::string folded =
        foldName(rootPath.empty() ? "HKEY_CURRENT_USER" : "HKEY_CURRENT_USER\\" + rootPath);
    std::string name;
    for (char c : folded) {
        if (name.size() == kLongestReadableName) break;
        // Works byte by byte, so a character of several bytes gives several underscores. Paths
        // that differ only in replaced characters or beyond the cut get the same readable part,
        // and the hash of the full folded path tells them apart.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '_' || c == '-';
        name += plain ? c : '_';
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(nameHash(folded)));
    return folder + L"\\" + widen(name + hash) + L".zelhist";
}

HistoryFile::HistoryFile(std::wstring path) : path_(std::move(path)) {}

HistoryFile::~HistoryFile() {
    if (lockFile_) CloseHandle(lockFile_);
}

std::string HistoryFile::name() const {
    return narrow(path_);
}

void HistoryFile::reset(const HistoryHeader& header) {
    entries_.clear();
    header_ = header;
    indexed_ = true;
    goodEnd_ = kHistoryHeaderSize;
    liveBytes_ = 0;
    // The header remembers ids whose records a compaction left out. With nextId 41 in the header
    // and 38 as the highest entry still in the file, highestId_ starts at 40 and the next id is
    // 41, not 39.
    highestId_ = header.nextId - 1;
}

void HistoryFile::apply(std::span<const uint8_t> body, uint64_t recordAt, uint64_t recordSize) {
    const std::string file = name();
    const RecordKind kind = kindOf(body, file);
    if (kind == RecordKind::entry) {
        DecodedEntry decoded = decodeEntry(body, false, file);
        IndexedEntry e;
        e.row = std::move(decoded.row);
        e.writer = std::move(decoded.writer);
        e.recordAt = recordAt;
        e.recordSize = recordSize;
        e.items = std::move(decoded.items);
        // Ids must be positive and appear once. The check comes before the counters change, so a
        // rejected record leaves the index as it was.
        if (e.row.id <= 0 || entries_.count(e.row.id)) damaged(path_);
        highestId_ = std::max(highestId_, e.row.id);
        liveBytes_ += recordSize;
        entries_.emplace(e.row.id, std::move(e));
        return;
    }
    for (int64_t id : decodeMark(body, file)) {
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;  // settled or removed by another writer already
        IndexedEntry& e = it->second;
        if (kind == RecordKind::removed) {
            // A dropped entry's bytes were already taken off when it was dropped. Subtracting them
            // again would make liveBytes_ too small, and it is unsigned, so it could wrap.
            if (e.state != EntryState::dropped) liveBytes_ -= e.recordSize;
            // The reference e is no longer valid after this.
            entries_.erase(it);
        } else if (e.state == EntryState::pending) {
            // Only a pending entry is settled, so the first mark wins and a later one changes
            // nothing. A dropped entry stays in the map until a removal or a compaction, but its
            // bytes count as dead from here on.
            e.state = kind == RecordKind::done ? EntryState::done : EntryState::dropped;
            if (e.state == EntryState::dropped) liveBytes_ -= e.recordSize;
        }
    }
}

const std::map<int64_t, IndexedEntry>& HistoryFile::refresh() {
    Handle file(CreateFileW(path_.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        const DWORD error = GetLastError();
        // Only a missing file or folder means an empty history. Other errors, such as denied
        // access, are raised, so that they do not pass for one.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ioFailure("read", path_);
        entries_.clear();
        // If a file appears later, it is then read from its first record.
        indexed_ = false;
        return entries_;
    }
    std::vector<uint8_t> head(kHistoryHeaderSize);
    const uint64_t size = file.size();
    if (size < kHistoryHeaderSize || !readAt(file.h, 0, head.data(), head.size()))
        damaged(path_);
    const auto header = decodeHeader(head);
    if (!header) damaged(path_);
    // Otherwise the index still holds, and only the bytes from goodEnd_ on are read. A file
    // shorter than the part already indexed cannot be continued, so it is read from the start.
    if (!indexed_ || header->generation != header_.generation || size < goodEnd_) reset(*header);
    std::vector<uint8_t> record;
    while (goodEnd_ < size) {
        const uint64_t at = goodEnd_;
        uint8_t lengthBytes[4];
        if (size - at < 4 || !readAt(file.h, at, lengthBytes, 4)) break;  // torn
        const uint32_t length = bodyLength(std::span<const uint8_t, 4>(lengthBytes, 4));
        const bool fits = length > 0 && length <= kLargestRecord &&
                          at + kRecordFrame + length <= size;
        bool intact = false;
        if (fits) {
            record.resize(length + 4);
            if (!readAt(file.h, at + 4, record.data(), record.size())) ioFailure("read", path_);
            intact = bodyIntact(std::span<const uint8_t>(record.data(), length),
                                std::span<const uint8_t, 4>(record.data() + length, 4));
        }
        if (!intact) {
            if (tornTail(file.h, at, size, length)) break;
            damaged(path_);
        }
        apply(std::span<const uint8_t>(record.data(), length), at, kRecordFrame + length);
        // Moved only after apply() has accepted the record. If apply() raises, the next refresh
        // meets the same record again.
        goodEnd_ = at + kRecordFrame + length;
    }
    return entries_;
}

std::optional<DecodedEntry> HistoryFile::readEntry(int64_t id) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto& index = refresh();
        auto it = index.find(id);
        if (it == index.end()) return std::nullopt;
        Handle file(CreateFileW(path_.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.ok()) ioFailure("read", path_);
        // Another process may have compacted the file since the index was brought up to date.
        std::vector<uint8_t> head(kHistoryHeaderSize);
        if (!readAt(file.h, 0, head.data(), head.size())) damaged(path_);
        const auto header = decodeHeader(head);
        if (!header) damaged(path_);
        // The header and the record are read through the same handle, so a matching generation
        // means the offsets in the index fit this very file, even if another is moved over it
        // meanwhile. On a mismatch the second attempt refreshes and looks the id up again.
        if (header->generation != header_.generation) continue;
        const IndexedEntry& e = it->second;
        std::vector<uint8_t> record(e.recordSize);
        if (!readAt(file.h, e.recordAt, record.data(), record.size())) ioFailure("read", path_);
        const size_t length = record.size() - kRecordFrame;
        const std::span<const uint8_t> body(record.data() + 4, length);
        if (!bodyIntact(body, std::span<const uint8_t, 4>(record.data() + 4 + length, 4)))
            damaged(path_);
        return decodeEntry(body, true, name());
    }
    return std::nullopt;
}

void HistoryFile::lock() {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (!tryLock()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw RegistryError(RegError::busy, "The history file " + name() +
                                                    " is locked by another program");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool HistoryFile::tryLock() {
    // The count belongs to this object. A second HistoryFile on the same path has its own handle
    // and competes for the lock like another process.
    if (lockDepth_ > 0) {
        ++lockDepth_;
        return true;
    }
    PrivateSecurity security(false, PrivateSecurity::Grantee::user);
    HANDLE h = CreateFileW((path_ + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                           security.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) ioFailure("lock", path_);
    OVERLAPPED whole{};
    // Locks one byte at offset 0, and unlock() must name the same range. The call fails at once
    // instead of waiting, so that lock() can poll every 20 ms and keep its own deadline.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
        // CloseHandle may have changed the last error, which ioFailure() reads.
        SetLastError(error);
        ioFailure("lock", path_);
    }
    lockFile_ = h;
    lockDepth_ = 1;
    return true;
}

void HistoryFile::unlock() noexcept {
    if (lockDepth_ == 0 || --lockDepth_ > 0) return;
    OVERLAPPED whole{};
    UnlockFileEx(lockFile_, 0, 1, 0, &whole);
    CloseHandle(lockFile_);
    lockFile_ = nullptr;
}

int64_t HistoryFile::nextId() {
    refresh();
    // Nothing is reserved: the same id comes back until an entry that uses it has been appended.
    return std::max(highestId_ + 1, header_.nextId);
}

void HistoryFile::create() {
    const std::wstring fresh = path_ + L".new";
    {
        PrivateSecurity security(false, PrivateSecurity::Grantee::user);
        Handle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, security.attributes(),
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.ok()) ioFailure("create", fresh);
        // Ids start at 1 in a new file. The header is forced to disk before the move gives the
        // file its real name.
        if (!writeAll(file.h, encodeHeader({newGeneration(), 1})) || !FlushFileBuffers(file.h))
            ioFailure("create", fresh);
    }
    if (!MoveFileExW(fresh.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(fresh.c_str());
        ioFailure("create", path_);
    }
}

void HistoryFile::append(const std::vector<std::vector<uint8_t>>& records, bool flush) {
    if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) create();
    refresh();
    Handle file(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) ioFailure("write", path_);
    LARGE_INTEGER end{};
    // Cutting at goodEnd_ removes a torn tail. If it stayed, the new records would follow broken
    // bytes, and the next reader would find damage in the middle of the file.
    end.QuadPart = static_cast<LONGLONG>(goodEnd_);
    if (!SetFilePointerEx(file.h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.h))
        ioFailure("write", path_);
    for (const auto& r : records)
        if (!writeAll(file.h, r)) ioFailure("write", path_);
    if (flush && !FlushFileBuffers(file.h)) ioFailure("write", path_);
    for (const auto& r : records) {
        apply(std::span<const uint8_t>(r.data() + 4, r.size() - kRecordFrame), goodEnd_, r.size());
        goodEnd_ += r.size();
    }
}

void HistoryFile::compactIfWorthIt() noexcept {
    const std::wstring fresh = path_ + L".new";
    try {
        refresh();
        // Everything that is not the header or a live entry counts as dead, including the marks
        // themselves. With 70 KiB dead and 40 KiB live the file is rewritten; with 90 KiB dead and
        // 100 KiB live it is not.
        const uint64_t dead = goodEnd_ - kHistoryHeaderSize - liveBytes_;
        // Without a file the counters do not describe anything and the subtraction may have
        // wrapped, so indexed_ is tested first.
        if (!indexed_ || dead < kLeastWorthCompacting || dead <= liveBytes_) return;
        Handle old(CreateFileW(path_.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!old.ok()) return;
        std::vector<int64_t> done;
        {
            PrivateSecurity security(false, PrivateSecurity::Grantee::user);
            Handle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, security.attributes(),
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.ok()) return;
            // The next id goes into the new header, because the records that prove how far the ids
            // had come may be left behind.
            bool ok = writeAll(file.h, encodeHeader({newGeneration(), nextId()}));
            std::vector<uint8_t> record;
            for (const auto& [id, e] : entries_) {
                if (!ok || e.state == EntryState::dropped) continue;
                record.resize(e.recordSize);
                // Records are copied byte for byte with their frame, so their CRC stays valid and
                // the images need no decoding.
                ok = readAt(old.h, e.recordAt, record.data(), record.size()) &&
                     writeAll(file.h, record);
                if (e.state == EntryState::done) done.push_back(id);
            }
            // One mark covers all done entries and has to follow them, because apply() skips ids
            // it has not met yet. Pending entries need no mark.
            ok = ok && (done.empty() || writeAll(file.h, encodeMark(RecordKind::done, done))) &&
                 FlushFileBuffers(file.h);
            if (!ok) {
                // The file was opened without sharing, so it has to be closed before it can be
                // deleted.
                file.close();
                DeleteFileW(fresh.c_str());
                return;
            }
        }
        old.close();
        if (!MoveFileExW(fresh.c_str(), path_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            DeleteFileW(fresh.c_str());
            return;
        }
        indexed_ = false;  // the next refresh reads the new file
    } catch (...) {
        // The handles opened in the try block are already closed here, so the unfinished file can
        // be deleted. If none was made, the call fails without effect.
        DeleteFileW(fresh.c_str());
    }
}

}  // namespace zel::reg::win32hive
