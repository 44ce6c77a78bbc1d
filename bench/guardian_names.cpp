// Throughput of the Guardian name checks: a mix of valid and invalid names of every object kind,
// one check per item. The target is a million checks per second or more on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "guardian/GuardianNames.h"
#include "guardian/ZELComboValidation.h"

namespace {

// The kind is handed unchanged to isValidGuardianName as its first argument, so it must be a
// number that function knows.
struct Sample {
    int kind;
    std::string text;
};

const std::vector<Sample>& samples() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Sample> s = {
        {3, "\\PROD.$DATA.SUB.FILE"},
        {3, "$DATA.SUB.FILE"},
        {3, "SUBVOLUM9.FILE"},
        {3, "SUB.F?LE"},
        {2, "$DATA.SUBVOL"},
        {2, "\\PROD.$DATA.SUB"},
        {1, "$SYSTEM"},
        {1, "$ABCDEFGH"},
        {4, "\\SYS.$TAPE1"},
        {5, "$TERM.#A1"},
        {5, "$TERM "},
        {6, "\\SYS.UNNAMED"},
        {6, "$ZSPI12"},
        {7, "$ZS.#ABC"},
        {3, "   SUB.FILE   "},
        {3, "\\ABCDEFGH.SUB.FILE"},
    };
    return s;
}

void BM_GuardianNameChecks(benchmark::State& state) {
    // Fetched before the loop, which keeps the building of the list out of the measured time.
    const auto& s = samples();
    size_t i = 0;
    for (auto _ : state) {
        const Sample& x = s[i];
        // Without this the compiler could drop a check whose result nobody reads.
        benchmark::DoNotOptimize(
            zel::isValidGuardianName(x.kind, x.text, zel::ONT_NetworkSpecific));
        // Wraps by comparison, so no division is added to a loop this short: with 16 samples,
        // index 15 is followed by 0.
        i = i + 1 == s.size() ? 0 : i + 1;
    }
    // One check is made per iteration, so the iterations are the items and the report shows checks
    // per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GuardianNameChecks);

void BM_OtherNameChecks(benchmark::State& state) {
    const std::string names[] = {"\\PROD", "$S.#LOC.REPORT", "SUPER.SUPER", "65535", "DISCFILE"};
    size_t i = 0;
    for (auto _ : state) {
        // Each iteration runs one of five different checks in turn, so the reported time is their
        // average and not that of a single check. The case numbers match the positions in names.
        switch (i) {
            case 0:
                benchmark::DoNotOptimize(zel::isValidSystemName(names[0], true));
                break;
            case 1:
                benchmark::DoNotOptimize(zel::isValidOutputFileName(names[1]));
                break;
            case 2:
                benchmark::DoNotOptimize(zel::isValidUserName(names[2]));
                break;
            case 3:
                benchmark::DoNotOptimize(zel::isValidIdNumber(names[3]));
                break;
            default:
                benchmark::DoNotOptimize(zel::objectTypeFromName(names[4]));
                break;
        }
        // Keeps i within 0 to 4; a further name needs its own case and a higher limit here.
        i = i == 4 ? 0 : i + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OtherNameChecks);

// A whole validation with its message, as a box runs it when the focus leaves.
void BM_ComboValidation(benchmark::State& state) {
    // Set up once outside the loop; only the type is changed, the other rules keep their defaults.
    zel::TZELComboRules rules;
    rules.cType = zel::cctFile;
    const std::string texts[] = {"$DATA.SUB.FILE", "FILE"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zel::validateZELCombo(rules, texts[i]));
        // Flips between 0 and 1, so both texts get an equal share. This works for exactly two
        // texts; a third would never be reached.
        i ^= 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ComboValidation);

}  // namespace
