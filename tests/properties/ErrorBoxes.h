#pragma once
// The texts of the message boxes a test recorded, each checked to be an error box: caption
// "Error", the error symbol and one OK button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptedUiServices.h"

namespace zeltest {

inline std::vector<std::string> errorBoxTexts(const ScriptedUiServices& ui) {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) {
        texts.push_back(m.text);
        EXPECT_EQ(m.caption, "Error") << m.text;
        EXPECT_EQ(m.icon, zel::MsgIcon::error) << m.text;
        EXPECT_EQ(m.buttons, zel::MsgButtons::ok) << m.text;
    }
    return texts;
}

}  // namespace zeltest
