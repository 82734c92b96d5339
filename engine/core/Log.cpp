/*
 * Funnels each message through Log::Write, where the named shortcuts and AssertFailed all end.
 * Write counts the message, hands it to the live captures, prints it to stderr unless it is muted
 * or below the level, then raises OnMessage, with a stack for warnings and worse. The settings,
 * the counts and the head of the capture chain sit in one process-wide LogState. A LogCapture
 * links itself into that chain when constructed and out when destroyed, so its muting lasts as
 * long as it lives.
 */
#include "engine/core/Log.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <execinfo.h>
#endif

namespace engine {
namespace {

struct LogState {
    bool stderrSink = true;
    LogKind stderrLevel = LogKind::Debug;
    std::array<std::uint64_t, 6> counts{};
    LogCapture* capture = nullptr;  // innermost live capture
    bool writing = false;           // a handler that logs does not recurse
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Built on first use, so logging works from static initialisers; the printed times count from that
// moment.
LogState& State() {
    static LogState state;
    return state;
}

// Demangled frames of the caller's stack, innermost first, without the log's
// own frames. Only taken for warnings and worse: they are rare, and the
// console shows the stack of those.
std::string StackText() {
#ifdef __EMSCRIPTEN__
    // The browser's stack, named as far as the build kept the names.
    const int size = emscripten_get_callstack(EM_LOG_C_STACK, nullptr, 0);
    if (size <= 0) return {};
    std::string stack(static_cast<std::size_t>(size), '\0');
    emscripten_get_callstack(EM_LOG_C_STACK, stack.data(), size);
    // The reported size has room for the terminating NUL, so the string is cut back to the text
    // before it.
    stack.resize(std::char_traits<char>::length(stack.c_str()));
    return stack;
#else
    std::array<void*, 32> frames{};
    int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), n);
    if (!symbols) return {};
    std::string out;
    // Frames 0 to 2 are StackText, Log::Write and the entry point such as Log::Warning, as long as
    // none of them is inlined.
    for (int i = 3; i < n; ++i) {
        std::string line = symbols[i];
        // "binary(mangled+0x12) [0x...]": demangle the part between ( and +.
        auto open = line.find('(');
        auto plus = line.find('+', open);
        // For "app(_Z3foov+0x12) [0x1]" the name is "_Z3foov" and the line becomes "foo()". A
        // frame without a symbol, "app(+0x12)", has nothing between the two marks and stays as it
        // is.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) line = demangled;
            // The demangler allocates its result with malloc; on failure it is null, which free
            // accepts.
            std::free(demangled);
        }
        out += line;
        out += '\n';
    }
    // One block holds both the pointer array and its strings, so a single free releases
    // everything.
    std::free(symbols);
    return out;
#endif
}

}  // namespace

std::string_view ToString(LogKind kind) {
    switch (kind) {
    case LogKind::Debug:
        return "Debug";
    case LogKind::Info:
        return "Info";
    case LogKind::Warning:
        return "Warning";
    case LogKind::Error:
        return "Error";
    case LogKind::Exception:
        return "Exception";
    case LogKind::Assert:
        return "Assert";
    }
    return "?";
}

Event<const std::string&, const std::string&, LogKind>& Log::OnMessage() {
    static Event<const std::string&, const std::string&, LogKind> event;
    return event;
}

void Log::Debug(std::string_view text) { Write(LogKind::Debug, text); }
void Log::Info(std::string_view text) { Write(LogKind::Info, text); }
void Log::Warning(std::string_view text) { Write(LogKind::Warning, text); }
void Log::Error(std::string_view text) { Write(LogKind::Error, text); }
void Log::Exception(std::string_view text) { Write(LogKind::Exception, text); }

void Log::Exception(const std::exception& e, std::string_view where) {
    std::string text;
    if (!where.empty()) {
        text += where;
        text += ": ";
    }
    text += e.what();
    Write(LogKind::Exception, text);
}

void Log::Write(LogKind kind, std::string_view text) {
    LogState& s = State();
    // The kind is the index: Debug is 0 and Assert is 5, so a new kind needs a larger counts
    // array.
    ++s.counts[static_cast<std::size_t>(kind)];

    bool muted = false;
    // Outer captures record the message too, and one capture that mutes it is enough to keep it
    // off stderr.
    for (LogCapture* c = s.capture; c; c = c->m_outer) {
        c->m_entries.push_back({kind, std::string(text)});
        if (c->Mutes(text)) muted = true;
    }
    if (s.stderrSink && !muted && kind >= s.stderrLevel) {
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
        std::string kindText(ToString(kind));
        std::fprintf(stderr, "[%9.3f] %-9s %.*s\n", t, kindText.c_str(), static_cast<int>(text.size()), text.data());
    }
    // A message logged by a handler has by now been counted, captured and printed; only the nested
    // raise is dropped, which would otherwise recurse without end.
    if (s.writing) return;
    auto& event = OnMessage();
    if (event.Empty()) return;
    s.writing = true;
    std::string owned(text);
    // Relies on the order of LogKind: Debug and Info get an empty stack text.
    std::string stack = kind <= LogKind::Info ? std::string() : StackText();
    try {
        event.Raise(owned, stack, kind);
    } catch (...) {
        // A log handler that throws must not take the caller down with it.
    }
    // Reached after a throwing handler as well; left set, the flag would silence OnMessage for
    // good.
    s.writing = false;
}

void Log::StderrSink(bool on) { State().stderrSink = on; }
bool Log::StderrSink() { return State().stderrSink; }
void Log::StderrLevel(LogKind least) { State().stderrLevel = least; }
LogKind Log::StderrLevel() { return State().stderrLevel; }
std::uint64_t Log::Count(LogKind kind) { return State().counts[static_cast<std::size_t>(kind)]; }

LogCapture::LogCapture(std::string muteContaining) : m_mute(std::move(muteContaining)) {
    m_outer = State().capture;
    State().capture = this;
}

LogCapture::~LogCapture() {
    // Captures nest like scopes; unlink this one wherever it sits.
    LogCapture** link = &State().capture;
    while (*link && *link != this) link = &(*link)->m_outer;
    // The link is either the head in LogState or the m_outer of a more inner capture, so one
    // assignment covers both. With C inside B inside A, destroying B first makes C point to A.
    if (*link) *link = m_outer;
}

bool LogCapture::Mutes(std::string_view text) const {
    return m_mute.empty() || text.find(m_mute) != std::string_view::npos;
}

int LogCapture::CountOf(LogKind kind, std::string_view containing) const {
    int n = 0;
    for (const Entry& e : m_entries)
        if (e.kind == kind && e.text.find(containing) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const Entry& e : m_entries)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

// Gives "assertion failed: n > 0 (a.cpp:12): message", and logs it before aborting so that stderr
// and the listeners still get it.
void AssertFailed(const char* expr, const char* file, int line, std::string_view message) {
    std::string text = std::string("assertion failed: ") + expr + " (" + file + ":" + std::to_string(line) + ")";
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    Log::Write(LogKind::Assert, text);
    std::abort();
}

}  // namespace engine
