#pragma once
// A machine without any mail system: no Simple MAPI library, no clients, no default client, and
// nothing can be changed. Programs that must not depend on the machine's mail setup (screenshots,
// benchmarks) install it with setMapiBackend; the object owns nothing.
#include "platform/mapi/SimpleMapi.h"

namespace zel::mapi {

class NoMailBackend final : public IMapiBackend {
  public:
    bool mapiInstalled() override { return false; }
    bool defaultMapiProfile(std::string&) override { return false; }
    bool listMailClients(std::vector<std::string>&) override { return false; }
    bool readDefaultMailClient(std::string&) override { return false; }
    bool writeDefaultMailClient(const std::string&) override { return false; }
    bool loadLibrary() override { return false; }
    void lookup(const std::string&, MapiFunctionTable&) override {}
};

}  // namespace zel::mapi
