// Registry speed as the explorer and the Properties dialog meet it: one value read, one flushed
// write, listing a version of 10,000 sessions with the four list columns, and copying a version
// tree of 1,000 sessions (the session upgrade).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "store/RegistryRoutines.h"
#include "store/TRegIniFile.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

const std::string kRoot = "\\Software\\Veltrane Systems Inc.";
const std::string kBigSessions = kRoot + "\\QMV\\3.1.0\\Sessions";
const std::string kVersion = kRoot + "\\BELLWARD\\2.0.0";
// The copy benchmark's destination. The fixture does not create it, and BM_CopyVersionTree1000
// deletes it again after each copy.
const std::string kCopy = kRoot + "\\BELLWARD\\2.1.0";

// Fifteen values of one session, written the way a new session and its first edit write them.
void writeSession(const RegKey& sessions, int i) {
    RegKey s = sessions.createSubkey("Session " + std::to_string(i));
    s.setString("Protocol", "TCPIP");
    s.setString("User", "SUPER.OPER");
    s.setString("PasswordMask", "CVCVCN");
    s.setString("TimeBase", "LCT");
    // The index is split over the last two bytes, so the 10,000 sessions get different addresses:
    // session 5000 has 5000 / 256 = 19 and 5000 % 256 = 136, which gives 10.0.19.136.
    s.setString("Host_IP_Addr",
                "10.0." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256));
    s.setString("IPv6Mode", "0");
    // Ports run from 1024 to 2023 and then repeat: session 999 gets 2023, session 1000 gets 1024
    // again.
    s.setDword("TcpIp_Port", 1024 + static_cast<uint32_t>(i % 1000));
    s.setDword("Timeout", 1800000);
    s.setDword("TraceLevel", 0);
    s.setDword("Max_Msg", 16384);
    s.setDword("Max_Packet", 16384);
    s.setDword("HeartBeat", 0);
    s.setString("Encryption", "0");
    s.setString("Server", "$ZG" + std::to_string(i % 100));
    s.setString("Comment_Remarks", "Gateway of system \\NODE" + std::to_string(i));
}

// Owns the temporary folder and the open hive in it. The benchmarks here share one instance, so
// whatever one of them writes stays visible to those that run after it.
struct Fixture {
    std::string folder;
    std::shared_ptr<Hive> hive;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards pattern holds the
        // name of the folder it created.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder = pattern;
        hive = Hive::open(folder + "/hive.db");
        // One transaction spans the whole setup: 11,000 sessions of 15 values are 165,000 writes,
        // which would otherwise each be committed alone.
        Hive::Transaction t(*hive);
        RegKey big = RegKey::create(hive, kBigSessions);
        for (int i = 0; i < 10000; ++i) writeSession(big, i);
        RegKey version = RegKey::create(hive, kVersion);
        version.setString("CurrentSession", "Session 0");
        RegKey sessions = version.createSubkey("Sessions");
        for (int i = 0; i < 1000; ++i) writeSession(sessions, i);
        t.commit();
        // Done as part of the setup, so that the bulk data is not left for the first flush that
        // BM_FlushedWrite measures.
        hive->flush();
    }
    ~Fixture() {
        // The fixture lets go of the hive before its folder is deleted. The error_code form of
        // remove_all reports failure without throwing, which matters in a destructor.
        hive.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadOneValue(benchmark::State& state) {
    // The key is opened before the loop, so the time covers the lookup of one value in a session
    // from the middle of the list.
    TRegIniFile ini(fixture().hive, kBigSessions);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadString("Session 5000", "Host_IP_Addr", "0.0.0.0"));
}
BENCHMARK(BM_ReadOneValue)->Unit(benchmark::kMicrosecond);

void BM_FlushedWrite(benchmark::State& state) {
    TRegIniFile ini(fixture().hive, kBigSessions);
    ini.SetLazyWrite(false);
    int n = 0;
    for (auto _ : state) {
        // The counter gives each pass a text different from the one before; writing the value
        // already stored would leave nothing to commit.
        ini.WriteString("Session 5000", "Comment_Remarks", "edited " + std::to_string(++n));
        ini.CurrentKey().flush();
    }
}
BENCHMARK(BM_FlushedWrite)->Unit(benchmark::kMicrosecond);

// The explorer's list of one version: every session with address, port, server and comment.
void BM_ListSessions10000(benchmark::State& state) {
    for (auto _ : state) {
        // Opening the key belongs to the measured time, as in the two variants below, so the three
        // results can be compared.
        TRegIniFile ini(fixture().hive);
        ini.OpenKey(kBigSessions, true);
        size_t rows = 0;
        // One call fetches the names, then four lookups by name follow for each, which makes
        // 40,000 lookups per iteration.
        for (const std::string& name : ini.ReadSections()) {
            benchmark::DoNotOptimize(ini.ReadString(name, "Host_IP_Addr", "0.0.0.0"));
            benchmark::DoNotOptimize(ReadRegDword(ini.CurrentKey(), name, "TcpIp_Port", 1024));
            benchmark::DoNotOptimize(ini.ReadString(name, "Server", ""));
            benchmark::DoNotOptimize(ini.ReadString(name, "Comment_Remarks", ""));
            ++rows;
        }
        // The number must match the sessions the fixture writes under kBigSessions. A short or
        // empty list would otherwise pass for a fast one.
        if (rows != 10000) state.SkipWithError("wrong session count");
    }
}
BENCHMARK(BM_ListSessions10000)->Unit(benchmark::kMillisecond);

// The same reads inside one transaction: one lock of the file instead of one per statement.
void BM_ListSessions10000InTransaction(benchmark::State& state) {
    for (auto _ : state) {
        TRegIniFile ini(fixture().hive);
        // Begun before OpenKey, so that opening the key and listing the names fall under the same
        // lock as the reads.
        reg::Hive::Transaction t(*ini.hive());
        ini.OpenKey(kBigSessions, true);
        size_t rows = 0;
        for (const std::string& name : ini.ReadSections()) {
            benchmark::DoNotOptimize(ini.ReadString(name, "Host_IP_Addr", "0.0.0.0"));
            benchmark::DoNotOptimize(ReadRegDword(ini.CurrentKey(), name, "TcpIp_Port", 1024));
            benchmark::DoNotOptimize(ini.ReadString(name, "Server", ""));
            benchmark::DoNotOptimize(ini.ReadString(name, "Comment_Remarks", ""));
            ++rows;
        }
        // The commit is inside the timed loop, so the cost of ending the transaction counts too.
        t.commit();
        if (rows != 10000) state.SkipWithError("wrong session count");
    }
}
BENCHMARK(BM_ListSessions10000InTransaction)->Unit(benchmark::kMillisecond);

// The same list read in one pass over the "Sessions" key.
void BM_ListSessions10000OnePass(benchmark::State& state) {
    // Built once outside the loop, so making the list is not timed. The names looked up with
    // find() below have to be in it.
    const std::vector<std::string> wanted = {"Host_IP_Addr", "TcpIp_Port", "Server",
                                             "Comment_Remarks"};
    for (auto _ : state) {
        TRegIniFile ini(fixture().hive);
        ini.OpenKey(kBigSessions, true);
        size_t rows = 0;
        for (const auto& session : ini.CurrentKey().subkeysWithValues(wanted)) {
            const reg::RegValue* port = session.find("TcpIp_Port");
            // 1024 stands in both when the session has no such value and when dword() yields
            // nothing for it, the same default the other two variants pass.
            benchmark::DoNotOptimize(port ? port->dword().value_or(1024) : 1024);
            // A missing text is skipped here, whereas the variants above pass a default for it.
            for (const char* name : {"Host_IP_Addr", "Server", "Comment_Remarks"})
                if (const reg::RegValue* v = session.find(name))
                    benchmark::DoNotOptimize(v->text());
            ++rows;
        }
        if (rows != 10000) state.SkipWithError("wrong session count");
    }
}
BENCHMARK(BM_ListSessions10000OnePass)->Unit(benchmark::kMillisecond);

void BM_CopyVersionTree1000(benchmark::State& state) {
    auto& hive = fixture().hive;
    for (auto _ : state) {
        hive->copyTree(kVersion, kCopy);
        state.PauseTiming();
        // The copy is removed with the timer stopped, so each copyTree starts without a
        // destination, and the hive is left without the copy after the last iteration.
        hive->deleteTree(kCopy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyVersionTree1000)->Unit(benchmark::kMillisecond);

}  // namespace
