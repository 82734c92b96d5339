// libFuzzer target: arbitrary bytes as a scripted-input file
// (Timeline::Parse). Besides crashes and sanitizer reports, it stops when a
// refusal gives no "FILE: PATH: message" error, when an accepted timeline
// holds a non-finite position or an event out of frame order, or when what
// was read does not write out (ToJson) and read back the same.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/Timeline.h"

namespace {

[[noreturn]] void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "timeline_fuzz: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<engine::Timeline> timeline = engine::Timeline::Parse(text, "run.json", &error);
    if (!timeline) {
        if (!error.starts_with("run.json: /")) Broken("a refusal does not say where:", error);
        return 0;
    }
    std::int64_t frame = 1;
    for (const engine::TimedEvent& t : timeline->events) {
        if (t.frame < frame) Broken("events out of frame order");
        frame = t.frame;
        const engine::InputEvent& e = t.event;
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.amount.x) ||
            !std::isfinite(e.amount.y))
            Broken("a non-finite position was accepted");
    }
    const std::string written = timeline->ToJson();
    std::optional<engine::Timeline> again = engine::Timeline::Parse(written, "run.json", &error);
    if (!again) Broken("a timeline's own text is refused:", error);
    if (again->ToJson() != written) Broken("a timeline reads back changed:", written);
    return 0;
}
