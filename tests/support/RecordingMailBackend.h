#pragma once
// A mail system for tests: installed or not as the test says; its Simple MAPI library records
// every message handed to MAPISendMail, with the attachment's contents read at that moment.
// discoveries counts the questions about the machine's mail clients (whether MAPI is installed,
// the client list, the default client), which may come from the mail check's worker thread.
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mapi/SimpleMapi.h"

namespace zeltest {

class RecordingMailBackend : public zel::mapi::IMapiBackend {
  public:
    struct Sent {
        zel::mapi::MapiMessage message;
        std::vector<std::string> attachmentContents;  // read while the call ran
    };

    bool installed = false;
    zel::mapi::MapiResult sendResult = 0;
    std::vector<Sent> sent;
    std::atomic<int> discoveries = 0;

    bool mapiInstalled() override {
        ++discoveries;
        return installed;
    }
    bool defaultMapiProfile(std::string&) override { return false; }
    bool listMailClients(std::vector<std::string>&) override {
        ++discoveries;
        return false;
    }
    bool readDefaultMailClient(std::string&) override {
        ++discoveries;
        return false;
    }
    bool writeDefaultMailClient(const std::string&) override { return false; }
    bool loadLibrary() override { return installed; }
    void lookup(const std::string& name, zel::mapi::MapiFunctionTable& table) override {
        if (name != "MAPISendMail") return;
        table.sendMail = [this](zel::mapi::MapiSession, zel::mapi::MapiWindow,
                                const zel::mapi::MapiMessage& m, uint32_t, uint32_t) {
            Sent s{m, {}};
            for (const auto& f : m.files) {
                std::ifstream in(f.pathName, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                s.attachmentContents.push_back(text.str());
            }
            sent.push_back(std::move(s));
            return sendResult;
        };
    }
};

}  // namespace zeltest
