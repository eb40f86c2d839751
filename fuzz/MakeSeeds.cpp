// Writes the seed corpus of every fuzz target: make_fuzz_seeds FOLDER writes
// FOLDER/<target>/seed-<n> for each target; the target folders must exist.
#include <cstdio>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "tests/support/TestFolder.h"

// Seeds are written target by target in AllTargets order and named by their position in
// SeedInputs. Exit status 2 means a wrong argument count, 1 a failed write or an exception, and 0
// success. The first failure stops the run, and seeds written before it stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    try {
        for (const auto& target : kelvaro::fuzz::AllTargets()) {
            const auto seeds = kelvaro::fuzz::SeedInputs(target.name);
            for (std::size_t k = 0; k < seeds.size(); ++k) {
                // The path is joined with "/" whatever the platform's separator.
                const std::string path = std::string(argv[1]) + "/" + target.name + "/seed-" +
                                         std::to_string(k);
                if (!kelvaro::testsupport::TestFolder::Write(path, seeds[k])) {
                    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
