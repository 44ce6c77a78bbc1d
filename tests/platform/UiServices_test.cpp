// The UI-services seam fails safe: nobody answers Yes to a question nobody saw.
#include "platform/UiServices.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/ScriptedUiServices.h"
#include "support/TestProcess.h"

using namespace zel;
using zeltest::ScriptedUiServices;

namespace {

// The order matters: the first test below pairs this array by index with its table of expected
// answers.
const MsgButtons kAllButtons[] = {MsgButtons::ok,          MsgButtons::okCancel,
                                  MsgButtons::yesNo,       MsgButtons::yesNoCancel,
                                  MsgButtons::retryCancel, MsgButtons::abortRetryIgnore};

// With a null pointer installed, uiServices() must still return a usable object, one that refuses
// whatever it is asked.
TEST(UiServices, WithNothingInstalledEveryQuestionIsRefused) {
    IUiServices* previous = setUiServices(nullptr);
    // The installed services are shared by the whole process, so the destructor puts the old ones
    // back however the test ends.
    struct Restore {
        IUiServices* p;
        ~Restore() { setUiServices(p); }
    } restore{previous};
    // The refusal depends on the buttons: Cancel where there is one, No for Yes/No, Abort for
    // Abort/Retry/Ignore. A plain OK box has just the one answer.
    const MsgResult expected[] = {MsgResult::ok,     MsgResult::cancel, MsgResult::no,
                                  MsgResult::cancel, MsgResult::cancel, MsgResult::abort};
    for (size_t i = 0; i < std::size(kAllButtons); ++i) {
        EXPECT_EQ(uiServices().messageBox("c", "t", MsgIcon::question, kAllButtons[i]),
                  expected[i]);
        EXPECT_TRUE(isAnswerOf(expected[i], kAllButtons[i]));
    }
    FileDialogRequest request;
    EXPECT_FALSE(uiServices().saveFileName(request));
    EXPECT_FALSE(uiServices().openFileName(request));
    PrintDialogRequest print;
    EXPECT_FALSE(uiServices().printDialog(print));
    // A refused text question has no value; it does not hand back a text from the request as if
    // the user had confirmed it.
    EXPECT_FALSE(uiServices().askText({"c", "New name:", "Fred", 30}));
}

TEST(UiServices, ScopesPutThePreviousServicesBack) {
    IUiServices* outer = &uiServices();
    {
        // The constructor installs the object and the destructor puts back the one before it, so
        // these objects must end in the reverse order of their creation, as nested scopes do.
        ScriptedUiServices inner;
        EXPECT_EQ(&uiServices(), &inner);
        {
            ScriptedUiServices innermost;
            EXPECT_EQ(&uiServices(), &innermost);
        }
        EXPECT_EQ(&uiServices(), &inner);
    }
    EXPECT_EQ(&uiServices(), outer);
}

TEST(ScriptedUiServices, AnUnscriptedQuestionFailsTheTestAndIsRefused) {
    for (MsgButtons buttons : kAllButtons) {
        // A box with OK alone is a notice and needs no script, so it would not raise the expected
        // failure.
        if (buttons == MsgButtons::ok) continue;
        ScriptedUiServices ui;
        // Starts as the answer that would do harm, so the check below cannot pass unless the call
        // really assigned a refusal.
        MsgResult answer = MsgResult::yes;
        EXPECT_NONFATAL_FAILURE(
            answer = uiServices().messageBox("Delete", "Really?", MsgIcon::question, buttons),
            "unscripted question");
        EXPECT_EQ(answer, refusingAnswer(buttons));
    }
    ScriptedUiServices ui;
    FileDialogRequest request;
    request.title = "Export";
    std::optional<std::string> file;
    EXPECT_NONFATAL_FAILURE(file = uiServices().saveFileName(request),
                            "unscripted save file dialog \"Export\"");
    EXPECT_FALSE(file);
    EXPECT_NONFATAL_FAILURE(file = uiServices().openFileName(request), "unscripted open file");
    EXPECT_FALSE(file);
    PrintDialogRequest print;
    // True for the same reason: a refused print must set it to false.
    bool printed = true;
    EXPECT_NONFATAL_FAILURE(printed = uiServices().printDialog(print), "unscripted print dialog");
    EXPECT_FALSE(printed);
    EXPECT_NONFATAL_FAILURE(file = uiServices().askText({"c", "New name:", "Fred", 30}),
                            "unscripted text question \"New name:\"");
    EXPECT_FALSE(file);
    // Requests are recorded even when no answer was scripted: one save and one open. The text
    // question is not counted among them.
    EXPECT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.printRequests.size(), 1u);
}

TEST(ScriptedUiServices, NoticesTakeNoAnswerAndQuestionsTakeTheirsInOrder) {
    ScriptedUiServices ui;
    // Two answers serve three boxes: the OK notice comes first but uses none, so No goes to
    // question 1 and Retry to question 2.
    ui.answerMessages({MsgResult::no, MsgResult::retry});
    EXPECT_EQ(uiServices().messageBox("Error", "Broken", MsgIcon::error, MsgButtons::ok),
              MsgResult::ok);
    EXPECT_EQ(uiServices().messageBox("Q", "1", MsgIcon::question, MsgButtons::yesNo),
              MsgResult::no);
    EXPECT_EQ(uiServices().messageBox("Q", "2", MsgIcon::question, MsgButtons::retryCancel),
              MsgResult::retry);
    // The notice is recorded too, in the order shown.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[2].buttons, MsgButtons::retryCancel);
}

TEST(ScriptedUiServices, AnAnswerThatIsNotAButtonOfTheQuestionFailsAndIsRefused) {
    ScriptedUiServices ui;
    // Yes is queued, but the question offers OK and Cancel. The mismatch fails the test, and the
    // caller gets Cancel, not the scripted Yes.
    ui.answerMessages({MsgResult::yes});
    MsgResult answer = MsgResult::ok;
    EXPECT_NONFATAL_FAILURE(
        answer = uiServices().messageBox("Q", "Go on?", MsgIcon::question, MsgButtons::okCancel),
        "is not one of the OK/Cancel buttons");
    EXPECT_EQ(answer, MsgResult::cancel);
}

TEST(ScriptedUiServices, AnswersLeftUnusedFailTheTest) {
    // The count is checked when the object is destroyed. The inner braces make that happen inside
    // the macro, which catches the failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiServices ui;
            ui.answerMessages({MsgResult::yes, MsgResult::no});
        },
        "2 scripted message box answer(s) left unused");
    // An empty optional is a scripted answer as well, so leaving it unused counts as 1.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiServices ui;
            ui.answerFiles({std::nullopt});
        },
        "1 scripted file dialog answer(s) left unused");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUiServices ui;
            ui.answerPrints({"out.pdf"});
        },
        "1 scripted print dialog answer(s) left unused");
}

TEST(TestProcess, TheRegistryOfEveryTestIsAPrivateTemporaryFile) {
    const char* env = std::getenv("ZEL_REGISTRY");
    ASSERT_TRUE(env);
    EXPECT_EQ(env, zeltest::TestProcess::registryFile());
    const std::string location(env);
    // rfind with position 0 tests for a prefix: it can match at the very start and does not search
    // the rest.
    if (location.rfind("HKEY_CURRENT_USER\\", 0) == 0) {
        // Windows: a key of the run's own below the tests' key, never the user's tree.
        EXPECT_EQ(location.rfind("HKEY_CURRENT_USER\\Software\\ZEL Tests\\zeltest-", 0), 0u)
            << location;
        return;
    }
    const std::filesystem::path file(env);
    const auto temp = std::filesystem::temp_directory_path();
    // The file sits in a folder of its own directly below the temporary directory, hence two steps
    // up.
    EXPECT_EQ(file.parent_path().parent_path(), temp) << env;
    // Masking with perms::all drops the special bits, so the comparison is with plain 0700.
    EXPECT_EQ(
        std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
}

}  // namespace
