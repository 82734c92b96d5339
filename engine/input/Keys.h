#pragma once
// Key: the keyboard keys the runtime reports, by position on a US layout
// (a physical key keeps its name whatever layout is active, so bindings
// survive a change of layout; typed characters come as text instead).
// Their names ("A", "Space", "F12") are what input timelines write.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

#define TOLM_KEY_LIST(X)                                                                                               \
    X(Unknown)                                                                                                         \
    X(A)                                                                                                               \
    X(B)                                                                                                               \
    X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) \
            X(Z) X(Num0) X(Num1) X(Num2) X(Num3) X(Num4) X(Num5) X(Num6) X(Num7) X(Num8) X(Num9) X(Space) X(Enter)     \
                    X(Escape) X(Backspace) X(Tab) X(Left) X(Right) X(Up) X(Down) X(LeftShift) X(RightShift)            \
                            X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt) X(Delete) X(Insert) X(Home) X(End)   \
                                    X(PageUp) X(PageDown) X(Minus) X(Equals) X(LeftBracket) X(RightBracket)            \
                                            X(Semicolon) X(Quote) X(Comma) X(Period) X(Slash) X(Backslash)             \
                                                    X(Backquote) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) \
                                                            X(F10) X(F11) X(F12)

enum class Key : std::uint8_t {
#define TOLM_KEY_ENUM(name) name,
    TOLM_KEY_LIST(TOLM_KEY_ENUM)
#undef TOLM_KEY_ENUM
            Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "A", "Space", "F12"; "Unknown" for anything out of range.
std::string_view KeyName(Key key);
// The key of a name (exact, case-sensitive), or none.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
