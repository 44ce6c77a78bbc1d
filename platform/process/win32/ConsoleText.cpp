// The Win32 backend: a console shows the bytes of WriteFile in its code page, which holds few
// letters; WriteConsoleW shows them all. A stream that goes elsewhere keeps its UTF-8 bytes.
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/process/ConsoleText.h"
#include "platform/win32/WideText.h"

namespace zel::platform {

namespace {

// Collects the bytes of a stream and writes the whole UTF-8 sequences among them to a console
// on a flush or once enough came; an incomplete sequence waits for its other bytes.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        if (pending_.size() >= kChunk && sync() != 0) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<size_t>(n));
        if (pending_.size() >= kChunk && sync() != 0) return 0;
        return n;
    }
    int sync() override {
        const size_t whole = wholeUtf8Length(pending_);
        const std::wstring wide = win32::widen(std::string_view(pending_).substr(0, whole));
        pending_.erase(0, whole);
        for (size_t done = 0; done < wide.size();) {
            const DWORD part = static_cast<DWORD>(std::min<size_t>(wide.size() - done, kChunk));
            DWORD written = 0;
            if (!WriteConsoleW(console_, wide.data() + done, part, &written, nullptr) ||
                written == 0)
                return -1;
            done += written;
        }
        return 0;
    }

  private:
    static constexpr size_t kChunk = 8192;
    HANDLE console_;
    std::string pending_;
};

void attach(std::ostream& stream, DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !handle || !GetConsoleMode(handle, &mode)) return;
    stream.flush();
    // Never deleted: the standard streams are flushed at exit, after static objects are gone.
    stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void useUnicodeConsole() {
    static bool attached = false;
    if (attached) return;
    attached = true;
    attach(std::cout, STD_OUTPUT_HANDLE);
    attach(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace zel::platform
