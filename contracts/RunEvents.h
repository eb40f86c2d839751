// What happens during a run, as the lower layers (catalogue, search, patch engine) and the
// controller tell it to whoever keeps the run log and the run report. The layers call the free
// functions below; with no sink installed they do nothing. A sink never throws and never stops
// the run: whatever it fails to record is lost, nothing else.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

namespace kelvaro {

class IRunEventSink {
public:
    virtual ~IRunEventSink() = default;

    // One line of the run log, without its time stamp or line end.
    virtual void OnRunEvent(std::string_view text) = 0;
    // An installed target font that the search accepted, with its installed revision.
    virtual void OnFontFound(std::string_view /*path*/, std::uint32_t /*revision*/) {}
    // The revised font built for path, as written to the temporary file.
    virtual void OnRevisedFontBuilt(std::string_view /*path*/,
                                    std::span<const std::uint8_t> /*font*/) {}
    // The outcome of one font's revision (an UpdateStatus) and its duration.
    virtual void OnFontResult(std::string_view /*path*/, std::int32_t /*status*/,
                              double /*seconds*/) {}
};

namespace runevents {

inline IRunEventSink*& SinkSlot() {
    static IRunEventSink* sink = nullptr;
    return sink;
}

// Runs call on the installed sink; whatever it throws is swallowed.
template <typename Call>
void Notify(Call call) noexcept {
    IRunEventSink* sink = SinkSlot();
    if (sink == nullptr) return;
    try {
        call(*sink);
    } catch (...) {
    }
}

}  // namespace runevents

// Installs sink (null removes it); returns the one installed before.
inline IRunEventSink* SetRunEventSink(IRunEventSink* sink) noexcept {
    IRunEventSink* previous = runevents::SinkSlot();
    runevents::SinkSlot() = sink;
    return previous;
}

inline bool HasRunEventSink() noexcept { return runevents::SinkSlot() != nullptr; }

inline void ReportRunEvent(std::string_view text) noexcept {
    runevents::Notify([&](IRunEventSink& sink) { sink.OnRunEvent(text); });
}

inline void ReportFontFound(std::string_view path, std::uint32_t revision) noexcept {
    runevents::Notify([&](IRunEventSink& sink) { sink.OnFontFound(path, revision); });
}

inline void ReportRevisedFontBuilt(std::string_view path,
                                   std::span<const std::uint8_t> font) noexcept {
    runevents::Notify([&](IRunEventSink& sink) { sink.OnRevisedFontBuilt(path, font); });
}

inline void ReportFontResult(std::string_view path, std::int32_t status, double seconds) noexcept {
    runevents::Notify([&](IRunEventSink& sink) { sink.OnFontResult(path, status, seconds); });
}

}  // namespace kelvaro
