/*
 * Scans marked-up text from left to right and cuts it into runs that each carry a finished style.
 * Open sizes and colours sit on separate stacks and bold is a counter, and the style of a run is
 * worked out from these and the base style when text is appended. A tag that is not accepted
 * changes none of that state and goes out as ordinary text, so no input is an error.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Gives 0 to 15, or none, which makes the caller reject the whole colour.
std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view v) {
    // The length test comes first because the reads below rely on it: 7 or 9 characters leave
    // whole pairs after the '#', so v[i + 1] stays in range.
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    // Alpha keeps its 1 when only six digits are given.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, c = 0; i < v.size(); i += 2, ++c) {
        auto hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
        if (!hi || !lo) return std::nullopt;
        // "80" is 8 * 16 + 0 = 128, which becomes about 0.502.
        channels[c] = static_cast<float>(*hi * 16 + *lo) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::optional<float> ParseSize(std::string_view v) {
    float value = 0.0f;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The number must use up the whole value, so "12px" fails. from_chars also reads "inf" and
    // "nan", hence the finite test.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value <= 0.0f) return std::nullopt;
    return value;
}

// The value of `name=X` or `name="X"`, or none.
std::optional<std::string_view> SpriteName(std::string_view body) {
    constexpr std::string_view prefix = "sprite name=";
    if (body.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view v = body.substr(prefix.size());
    // The size test keeps a single quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // A quote or space left over means a malformed name or a further attribute, and the tag is
    // then shown as text.
    if (v.empty() || v.find_first_of("\" ") != std::string_view::npos) return std::nullopt;
    return v;
}

class Parser {
public:
    explicit Parser(const TextStyle& base) : m_base(base) {}

    std::vector<TextRun> Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t open = text.find('<', i);
            if (open == std::string_view::npos) {
                Append(text.substr(i));
                break;
            }
            Append(text.substr(i, open - i));
            std::size_t close = text.find('>', open + 1);
            // A '<' opening another '<' before its '>' is plain text.
            std::size_t nextOpen = text.find('<', open + 1);
            if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
                // Only the bracket is written, and the scan goes on right behind it. In "a<<b>c"
                // the first '<' joins "a", then <b> is read as a tag and "c" comes out bold.
                Append(text.substr(open, 1));
                i = open + 1;
                continue;
            }
            std::string_view tag = text.substr(open, close - open + 1);
            if (!Apply(tag.substr(1, tag.size() - 2))) Append(tag);
            i = close + 1;
        }
        // Moves the runs out, so a Parser serves for one Run.
        return std::move(m_runs);
    }

private:
    // Built afresh from the base each time, so closing the last tag of a kind brings the base
    // value back. A base that is already bold stays bold whatever the counter says.
    TextStyle Current() const {
        TextStyle s = m_base;
        if (m_bold > 0) s.bold = true;
        if (!m_sizes.empty()) s.size = m_sizes.back();
        if (!m_colors.empty()) {
            s.color = m_colors.back();
            s.tagColor = true;
        }
        return s;
    }

    void Append(std::string_view text) {
        if (text.empty()) return;
        TextStyle style = Current();
        // "a<b></b>c" gives one run "ac", as the style is the same again by then. A sprite run is
        // not extended, because its text is a name.
        if (!m_runs.empty() && !m_runs.back().sprite && m_runs.back().style == style)
            m_runs.back().text.append(text);
        else
            m_runs.push_back({std::string(text), style, false});
    }

    // Applies a tag's body (between the brackets); false when it is not one.
    bool Apply(std::string_view body) {
        if (body == "b") {
            // A count rather than a flag: in "<b><b>x</b>y</b>" the y is still bold.
            ++m_bold;
            return true;
        }
        if (body == "/b") {
            if (m_bold == 0) return false;
            --m_bold;
            return true;
        }
        if (body == "/size") return Pop(m_sizes);
        if (body == "/color") return Pop(m_colors);
        if (body.starts_with("size=")) {
            auto size = ParseSize(body.substr(5));
            if (!size) return false;
            m_sizes.push_back(*size);
            return true;
        }
        if (body.starts_with("color=")) {
            auto color = ParseHexColor(body.substr(6));
            if (!color) return false;
            m_colors.push_back(*color);
            return true;
        }
        if (auto name = SpriteName(body)) {
            m_runs.push_back({std::string(*name), Current(), true});
            return true;
        }
        return false;
    }

    template <class T>
    static bool Pop(std::vector<T>& stack) {
        // False for an empty stack makes Run show the stray closing tag.
        if (stack.empty()) return false;
        stack.pop_back();
        return true;
    }

    TextStyle m_base;
    int m_bold = 0;
    std::vector<float> m_sizes;
    std::vector<Color> m_colors;
    std::vector<TextRun> m_runs;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool rich) {
    if (!rich) {
        if (text.empty()) return {};
        return {TextRun{std::string(text), base, false}};
    }
    return Parser(base).Run(text);
}

}  // namespace engine
