#pragma once
// Program files for tests, built reproducibly with our own PE writer: a client of the maker, the
// utility itself, files of other makers, languages or code pages.
#include <string>
#include <vector>

namespace zeltest {

struct PeFixture {
    std::string internalName;
    std::string description = "Client";
    std::string version = "3.1.0.5";
    std::string table = "040904E4";  // the string table's language and code page
    bool pe64 = false;
};

std::vector<uint8_t> PeFixtureImage(const PeFixture& fixture);
// Writes the fixture to path (raises std::runtime_error when that fails).
void WritePeFixture(const std::string& path, const PeFixture& fixture);

}  // namespace zeltest
