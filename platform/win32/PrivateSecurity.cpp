// The descriptor is written in the system's own notation: "D:P" a protected access list,
// "(A;;FA;;;OW)" allow all file rights to the owner ("OICI": inherited by files and folders).
#include "platform/win32/PrivateSecurity.h"

#include <sddl.h>

#include <string>
#include <vector>

namespace zel::win32 {

namespace {

// The SID of the user this process runs as, in the "S-1-..." notation; empty when unknown.
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::wstring out;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            out = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return out;
}

}  // namespace

PrivateSecurity::PrivateSecurity(bool folder, Grantee grantee) {
    const std::wstring who = grantee == Grantee::user ? currentUserSid() : L"OW";
    const std::wstring sddl =
        L"D:P(A;" + std::wstring(folder ? L"OICI" : L"") + L";FA;;;" + who + L")";
    if (who.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                           sddl.c_str(), SDDL_REVISION_1, &sd_, nullptr))
        sd_ = nullptr;
    sa_.nLength = sizeof sa_;
    sa_.lpSecurityDescriptor = sd_;
    sa_.bInheritHandle = FALSE;
}

PrivateSecurity::~PrivateSecurity() {
    if (sd_) LocalFree(sd_);
}

PACL PrivateSecurity::dacl() const {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (!sd_ || !GetSecurityDescriptorDacl(sd_, &present, &acl, &defaulted)) return nullptr;
    return present ? acl : nullptr;
}

}  // namespace zel::win32
