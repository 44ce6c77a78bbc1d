/*
 * Checks that a UTF-16 command line is split into UTF-8 arguments under the Windows quoting rules,
 * with the program name as the first argument.
 */
#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In the last row \" inside quotes gives a plain quote mark, while the backslashes of the path
// stay as they are. The emoji is two UTF-16 units and must become one four-byte character.
struct Case {
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
};

// Names in letters that no single ANSI code page holds arrive as UTF-8, quoted or not.
const Case kCases[] = {
    {L"zelsession.exe export QMV 3.1.0 Café",
     {"zelsession.exe", "export", "QMV", "3.1.0", "Café"}},
    {L"zelsession.exe export QMV 3.1.0 \"Сервер Москва\"",
     {"zelsession.exe", "export", "QMV", "3.1.0", "Сервер Москва"}},
    {L"zelsession.exe list QMV 3.1.0 東京サーバー",
     {"zelsession.exe", "list", "QMV", "3.1.0", "東京サーバー"}},
    {L"zelsession.exe import \"C:\\Données\\сессии\\東京.reg\"",
     {"zelsession.exe", "import", "C:\\Données\\сессии\\東京.reg"}},
    {L"zelsession.exe summary -o \"Z:\\tmp\\résumé \\\"1\\\".txt\" 😀",
     {"zelsession.exe", "summary", "-o", "Z:\\tmp\\résumé \"1\".txt", "😀"}},
};

TEST(CommandLine, SplitsUtf16ArgumentsIntoUtf8) {
    for (const Case& c : kCases) {
        EXPECT_EQ(zel::win32::splitCommandLine(c.commandLine), c.arguments) << c.arguments.back();
    }
}

}  // namespace
