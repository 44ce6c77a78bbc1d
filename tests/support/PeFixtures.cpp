/*
 * Turns a fixture description into the bytes of a program file with a version resource, either in
 * memory or written to disk.
 */
#include "support/PeFixtures.h"

#include <fstream>
#include <stdexcept>

#include "platform/versioninfo/PeWriter.h"
#include "platform/versioninfo/VersionResource.h"

namespace zeltest {

std::vector<uint8_t> PeFixtureImage(const PeFixture& f) {
    auto spec = zel::ver::MakeVersionSpec(f.internalName, f.description, f.version);
    spec.tables[0].name = f.table;
    zel::ver::PeWriter pe(f.pe64);
    pe.addVersion(zel::ver::BuildVersionBlock(spec));
    return pe.image();
}

void WritePeFixture(const std::string& path, const PeFixture& f) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto bytes = PeFixtureImage(f);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too, since the stream stays in its failed state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace zeltest
