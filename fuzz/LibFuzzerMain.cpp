// libFuzzer's entry point for one target, chosen at build time by KELVARO_FUZZ_TARGET (the
// target's name in AllTargets). A broken rule aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTargets.h"

namespace {

kelvaro::fuzz::FuzzEntry FindEntry() {
    for (const auto& target : kelvaro::fuzz::AllTargets()) {
        if (std::strcmp(target.name, KELVARO_FUZZ_TARGET) == 0) return target.entry;
    }
    std::fprintf(stderr, "no fuzz target named %s\n", KELVARO_FUZZ_TARGET);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kelvaro::fuzz::FuzzEntry entry = FindEntry();
    const kelvaro::fuzz::FuzzOutcome outcome = entry({data, size});
    if (!outcome.violation.empty()) {
        std::fprintf(stderr, "==KELVARO-FUZZ== %s: %s\n", KELVARO_FUZZ_TARGET,
                     outcome.violation.c_str());
        std::abort();
    }
    return 0;
}
