// The object-name rules run the tables of GuardianNameTables.h through one interpreter, so each
// rule here is a line that names its table and its arguments.
#include "guardian/GuardianNames.h"

#include "guardian/GuardianNameTables.h"
#include "store/TextToInt.h"

namespace zel {

int objectTypeFromName(std::string_view text) {
    char upper[16];
    if (text.size() > sizeof upper) return 0;  // longer than every keyword: no match, no prefix
    for (size_t i = 0; i < text.size(); ++i) upper[i] = asciiUpper(text[i]);
    const std::string_view name(upper, text.size());
    if (name == "DISCFILE") return okDiskFile;
    if (name == "ALL") return okAll;
    int candidate = 0;  // 0 also marks "no candidate yet"
    for (int i = 0; i < int(kObjectTypeKeywords.size()); ++i) {
        const std::string_view keyword = kObjectTypeKeywords[size_t(i)];
        if (keyword.size() == name.size()) {
            if (keyword == name) return i;
        } else if (keyword.size() > name.size() && keyword.starts_with(name)) {
            if (candidate != 0) return 0;  // a second candidate: ambiguous
            candidate = i;
        }
    }
    return candidate;
}

std::string_view objectTypeName(int index) {
    if (index == okAll) return "ALL";
    if (index >= 0 && index < int(kObjectTypeKeywords.size())) {
        return kObjectTypeKeywords[size_t(index)];
    }
    return {};
}

bool isValidSystemName(std::string_view text, bool starsAllowed) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;  // 1. blanks before the name
    if (i == text.size()) return true;
    if (text[i++] != '\\') return false;  // 2. then a backslash
    if (i == text.size()) return true;
    if (text[i] == '*') {  // 3a. \* only when stars are allowed, then blanks only
        if (!starsAllowed) return false;
        ++i;
    } else if (isAsciiLetter(text[i])) {  // 3b. a letter, then letters and digits, 7 in all
        const size_t start = i++;
        while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]))) ++i;
        if (i - start > 7) return false;
    } else {
        return false;
    }
    for (; i < text.size(); ++i) {  // 4. only blanks after the name
        if (text[i] != ' ') return false;
    }
    return true;
}

bool isValidGuardianName(int objectKind, std::string_view text, tONameType scope) {
    switch (objectKind) {
        case okVolume:
            return isValidProcessName(text, scope, false, 8);
        case okSubvolume:
            return isValidSubvolumeName(text, scope);
        case okDiskFile:
            return isValidFileName(text, scope);
        case okDevice:
            return isValidProcessName(text, scope, false, 8);
        case okSubdevice:
            return isValidDeviceName(text, scope, 8);
        case okProcess:
            return isValidProcessName(text, scope, true, 6);
        case okSubprocess:
            return isValidDeviceName(text, scope, 6);
        default:
            return false;  // 8 to 10 have no name rule; 0 and 11 and above are not names
    }
}

bool isValidProcessName(std::string_view text, tONameType scope, bool keywordsAllowed,
                        int lengthLimit) {
    return runStateTable(nametables::kProcess, text, scope, keywordsAllowed, lengthLimit);
}

bool isValidDeviceName(std::string_view text, tONameType scope, int lengthLimit) {
    return runStateTable(nametables::kDevice, text, scope, false, lengthLimit);
}

bool isValidSubvolumeName(std::string_view text, tONameType scope) {
    return runStateTable(nametables::kSubvolume, text, scope, false, 8);
}

bool isValidFileName(std::string_view text, tONameType scope) {
    return runStateTable(nametables::kDiskFile, text, scope, false, 8);
}

bool isValidOutputFileName(std::string_view text) {
    // The table asks for no permission, so the scope passed does not matter.
    return runStateTable(nametables::kOutputFile, text, ONT_Local, false, 8);
}

bool isValidUserName(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::string_view name = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (name.size() > 32) return false;
    for (char c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '-' && c != '_' && c != '*' &&
            c != '?') {
            return false;
        }
    }
    return true;
}

bool isValidIdNumber(std::string_view text) {
    const auto value = textToInt(text);
    return value && *value >= 0 && *value <= 65535;
}

}  // namespace zel
