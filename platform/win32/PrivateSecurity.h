#pragma once
// Security attributes that make a new file or folder private: a protected access list with one
// entry that grants every right to one grantee and nobody else any. A folder's entry is inherited
// by what is made in it.
//
// Contract
// - Grantee::owner names OWNER RIGHTS (whoever owns the object); Grantee::user names the user
//   this process runs as, by its SID, which Wine also turns into the owner's permission bits of
//   the file it maps the object to (OWNER RIGHTS it turns into none).
// - When the system cannot build the descriptor, attributes() and dacl() give nullptr and a file
//   made with them gets the default access of its folder.
#include <windows.h>

namespace zel::win32 {

class PrivateSecurity {
  public:
    enum class Grantee { owner, user };
    explicit PrivateSecurity(bool folder, Grantee grantee = Grantee::owner);
    ~PrivateSecurity();
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;
    SECURITY_ATTRIBUTES* attributes() { return sd_ ? &sa_ : nullptr; }
    PACL dacl() const;

  private:
    PSECURITY_DESCRIPTOR sd_ = nullptr;
    SECURITY_ATTRIBUTES sa_{};
};

}  // namespace zel::win32
