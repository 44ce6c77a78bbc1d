// CreateProcessW with a command line built from the argument list: no shell (cmd.exe) ever reads
// it, and each argument is quoted by the rules the C runtime of the started program uses to split
// its command line again, so it arrives as one argv entry exactly as given.
#include "platform/process/RunProcess.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace zel::platform {

namespace {

using win32::narrow;
using win32::widen;

struct HandleGuard {
    HANDLE h = nullptr;
    ~HandleGuard() { reset(); }
    void reset() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
};

// One argument as the runtime's command-line splitter reads it back: in quotes when it is empty
// or holds a blank, a tab or a quote; a quote escaped with a backslash, and the backslashes before
// a quote (or before the closing quote) doubled.
void appendArgument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string currentProgramFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return narrow(std::wstring_view(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string findProgram(const std::string& program) {
    if (program.empty()) return {};
    const std::wstring wide = widen(program);
    if (program.find_first_of("\\/:") != std::string::npos) {
        if (isFile(wide)) return program;
        if (isFile(wide + L".exe")) return program + ".exe";
        return {};
    }
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = SearchPathW(nullptr, wide.c_str(), L".exe", MAX_PATH * 4, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH * 4) return {};
    return narrow(std::wstring_view(buffer, n));
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         bool captureOutput) {
    ProcessResult result;
    const std::string path = findProgram(program);
    if (path.empty()) return result;

    std::wstring line;
    appendArgument(line, widen(program));
    for (const auto& arg : arguments) appendArgument(line, widen(arg));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HandleGuard nul, readEnd, writeEnd;
    nul.h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
    if (captureOutput) {
        if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) return result;
        SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.h;
    startup.hStdOutput = captureOutput ? writeEnd.h : nul.h;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // The program's own path as the application name: CreateProcessW then never searches for the
    // first word of the command line.
    std::wstring application = widen(path);
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
        return result;
    HandleGuard process{info.hProcess}, thread{info.hThread};
    result.started = true;
    writeEnd.reset();
    if (captureOutput) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd.h, buffer, sizeof buffer, &n, nullptr) && n > 0)
            result.output.append(buffer, n);
    }
    WaitForSingleObject(process.h, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.h, &code)) result.exitCode = static_cast<int>(code);
    return result;
}

}  // namespace zel::platform
