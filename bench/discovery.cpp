// Client discovery over a program folder of 2,000 files, 50 of them clients of the maker; the
// rest are other makers' libraries, text files and binary data. Target: under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/ClientDiscovery.h"
#include "platform/versioninfo/PeWriter.h"
#include "platform/versioninfo/VersionResource.h"

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The constructor flag follows the parity of the name's length, so the folder holds programs
// written with either value: "zelClient0" has 10 characters and passes true, "zelClient40" has 11
// and passes false.
std::vector<uint8_t> program(const std::string& internalName, size_t padding) {
    zel::ver::PeWriter pe(internalName.size() % 2 == 0);
    pe.add(zel::ver::kRtBitmap, "IDB_PAD", std::vector<uint8_t>(padding, 0x5A));
    pe.addVersion(zel::ver::BuildVersionBlock(
        zel::ver::MakeVersionSpec(internalName, "Program " + internalName, "3.1.0.5")));
    return pe.image();
}

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zelbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        // A fixed seed gives the junk files the same bytes on every run, so timings of different
        // runs compare.
        std::mt19937 rng(7);
        for (int i = 0; i < 2000; ++i) {
            const fs::path file = path / ("file" + std::to_string(i) + ".dll");
            // This test must come before the one for multiples of 3. It takes 0, 40, ... 1960,
            // which makes 50 files; 120 is also a multiple of 3 and would otherwise become an
            // "acmLib" library.
            if (i % 40 == 0) {
                writeBytes(file, program("zelClient" + std::to_string(i), 64 * 1024));
            } else if (i % 3 == 0) {
                writeBytes(file, program("acmLib" + std::to_string(i), 64 * 1024));
            } else if (i % 3 == 1) {
                std::ofstream(file) << std::string(4096, 'x');
            } else {
                std::vector<uint8_t> junk(16 * 1024);
                for (auto& b : junk) b = static_cast<uint8_t>(rng());
                // With the two-byte signature of an executable in front of random data, the file
                // can't be told from a program by those bytes alone.
                junk[0] = 'M';
                junk[1] = 'Z';
                writeBytes(file, junk);
            }
        }
    }
    ~Folder() {
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BM_DiscoverClients(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the 2,000 files are written once and removed at program exit.
    static Folder folder;
    size_t found = 0;
    for (auto _ : state) {
        auto clients = zel::DiscoverClientsIn(folder.path.string(), "");
        found = clients.size();
        benchmark::DoNotOptimize(clients.data());
    }
    if (found != 50) state.SkipWithError("expected 50 clients");
    state.counters["clients"] = static_cast<double>(found);
}
BENCHMARK(BM_DiscoverClients)->Unit(benchmark::kMillisecond);

}  // namespace
