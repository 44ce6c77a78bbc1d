#pragma once
// Stands in for the Properties dialog while it lives: the explorer's Properties opener records the
// name of each session it is asked to open and answers as Cancel does. The opener is removed again
// when it goes.
#include <optional>
#include <string>
#include <vector>

#include "forms/SessionPropertiesHook.h"

namespace zeltest {

struct RecordingPropertiesOpener {
    std::vector<std::string> opened;

    RecordingPropertiesOpener() {
        zel::SetOpenSessionProperties([this](const zel::TSessionLocator& loc, QWidget*) {
            opened.push_back(loc.sessionName());
            return std::optional<zel::TSessionPropertiesResult>();
        });
    }
    ~RecordingPropertiesOpener() { zel::SetOpenSessionProperties(nullptr); }
    RecordingPropertiesOpener(const RecordingPropertiesOpener&) = delete;
    RecordingPropertiesOpener& operator=(const RecordingPropertiesOpener&) = delete;
};

}  // namespace zeltest
