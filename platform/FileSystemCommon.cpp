// The test seams of the file interface and the parts of it that are the same on every system.
#include "platform/FileSystemSeams.h"

#include "platform/FileSystem.h"

#include <chrono>
#include <ctime>
#include <new>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace kelvaro::platform {
namespace {

// Every seam lives in this one object. Each setter below writes only its own fields, except the
// two injection setters, which also clear each other's target and reset the count.
struct SeamState {
    unsigned failAt = 0;          // 0: no injected failure
    unsigned throwAt = 0;         // 0: no injected exception
    unsigned operationCount = 0;  // file operations since the last injection was set
    bool skipSleeps = false;
    std::vector<unsigned> skippedSleeps;
    std::string executableOverride;
    bool failAppendFiles = false;
};

// A function-local static is built on its first call, so the seams are ready whenever an
// implementation file first reaches them.
SeamState& State() {
    static SeamState state;
    return state;
}

}  // namespace

namespace seams {

// The count rises before the comparison, so failAt 1 hits the very next operation (the count goes
// from 0 to 1). Only the operation whose number equals the target is hit; later ones get None as
// the count keeps climbing.
Injected NextFileOperation() {
    SeamState& state = State();
    ++state.operationCount;
    if (state.failAt != 0 && state.operationCount == state.failAt) return Injected::Fail;
    if (state.throwAt != 0 && state.operationCount == state.throwAt) return Injected::Throw;
    return Injected::None;
}

// A Throw becomes std::bad_alloc here, before the caller has touched the system. Operations that
// throw later, after writing, call NextFileOperation instead.
bool InjectedFailure() {
    const Injected injected = NextFileOperation();
    if (injected == Injected::Throw) throw std::bad_alloc();
    return injected == Injected::Fail;
}

const std::string& ExecutablePathOverride() { return State().executableOverride; }

bool SkipSleep(unsigned milliseconds) {
    SeamState& state = State();
    if (!state.skipSleeps) return false;
    state.skippedSleeps.push_back(milliseconds);
    return true;
}

bool AppendFilesFail() { return State().failAppendFiles; }

}  // namespace seams

namespace testing {

void SetExecutablePathForTesting(const std::string& path) { State().executableOverride = path; }

// Resetting the count makes n relative to this call: FailNthFileOperation(2) lets one operation
// pass and fails the second.
void FailNthFileOperation(unsigned n) {
    State().failAt = n;
    State().throwAt = 0;
    State().operationCount = 0;
}

void ThrowAtNthFileOperation(unsigned n) {
    State().throwAt = n;
    State().failAt = 0;
    State().operationCount = 0;
}

unsigned FileOperationCount() { return State().operationCount; }

void SkipSleeps(bool skip) { State().skipSleeps = skip; }

std::vector<unsigned> TakeSkippedSleeps() { return std::exchange(State().skippedSleeps, {}); }

void FailAppendFiles(bool fail) { State().failAppendFiles = fail; }

}  // namespace testing
}  // namespace kelvaro::platform

// ---- the parts of the file interface that are the same on every system ---------------------

namespace kelvaro::platform {

// Cuts after the last separator of any kind: "/opt/k/bin/kelvaro" gives "/opt/k/bin/". A path with
// no separator gives "." plus kPathSeparator, the current folder.
std::string GetExecutableFolder() {
    const std::string path = GetExecutablePath();
    const std::size_t slash = path.find_last_of(kPathSeparators);
    if (slash == std::string::npos) return std::string(".") + kPathSeparator;
    return path.substr(0, slash + 1);
}

std::int64_t CurrentTimeSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The generator is seeded once, from random_device mixed with the time. The mask drops the top
// bit, so results run from 0 to 2147483647.
std::uint32_t RandomNumber() {
    static std::mt19937 generator{static_cast<std::mt19937::result_type>(
        std::random_device{}() ^ static_cast<unsigned>(std::time(nullptr)))};
    return static_cast<std::uint32_t>(generator() & 0x7fffffffu);
}

// With sleeps skipped the pause is recorded in order instead, so tests can check the delays
// without waiting for them.
void SleepMilliseconds(unsigned milliseconds) {
    if (seams::SkipSleep(milliseconds)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace kelvaro::platform
