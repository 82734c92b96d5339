// libFuzzer target: the typed-array, bool-array and string-array decoders of
// the stored settings, both ways.
//
// The first byte picks a layout; the rest is used twice: as an entry's text,
// decoded (no crash, no allocation beyond what the text holds, and when it
// decodes, encoding the result gives the same text back, up to what the
// layout ignores), and as raw material for values, encoded and decoded
// (which must give the values back exactly, bit for bit).

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "tools/persistence/Base64.h"
#include "tools/persistence/TypedArray.h"

namespace {

using namespace PellkinTools::PrefsProperty;

[[noreturn]] void Broken(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "typed_array_fuzz: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

constexpr TypedArrayCode kNumeric[] = {TypedArrayCode::Float,   TypedArrayCode::Int32,      TypedArrayCode::Vector2,
                                       TypedArrayCode::Vector3, TypedArrayCode::Quaternion, TypedArrayCode::Color};

std::vector<std::uint32_t> Words(std::string_view bytes, std::size_t multiple) {
    std::vector<std::uint32_t> words(bytes.size() / 4 / multiple * multiple);
    if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Runs a decoder; its result and whether it refused (logged an error).
template <class F>
auto Decoded(F decode) {
    engine::LogCapture log;
    auto result = decode();
    const int errors = log.CountOf(engine::LogKind::Error);
    if (errors > 1) Broken("one read logged more than one error");
    if (errors == 1 && !result.empty()) Broken("a refused read returned elements");
    return std::make_pair(std::move(result), errors == 0);
}

template <class Field>
void Numeric(TypedArrayCode code, std::string_view text) {
    auto decode = [&](std::string_view t) {
        return Decoded([&] {
            if constexpr (std::is_same_v<Field, float>)
                return DecodeFloatArray("k", t, code);
            else
                return DecodeInt32Array("k", t, code);
        });
    };
    auto same = [](const std::vector<Field>& a, const std::vector<Field>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 4) == 0);
    };
    const std::size_t fields = static_cast<std::size_t>(FieldsPerElement(code));
    // Text -> values -> text.
    auto [read, ok] = decode(text);
    if (ok) {
        if (read.size() % fields != 0) Broken("a partial element was decoded");
        if (EncodeNumericArray(code, read) != text) Broken("a decoded entry encodes to another text:", text);
    }
    // Values -> text -> values, NaN payloads and negative zeros included.
    std::vector<Field> values;
    for (std::uint32_t w : Words(text, fields)) values.push_back(std::bit_cast<Field>(w));
    auto [back, backOk] = decode(EncodeNumericArray(code, values));
    if (!backOk || !same(back, values)) Broken("values do not survive their encoding");
}

void Bools(std::string_view text) {
    auto [read, ok] = Decoded([&] { return DecodeBoolArray("k", text); });
    if (ok) {
        // Stored bits past the count, and a count past the stored bits, are
        // not kept; an entry without either gives its own text back.
        std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
        if (!bytes) Broken("an entry that is not Base64 was read");
        bool canonical = bytes->size() == 5 + (read.size() + 7) / 8 &&
                         (read.size() % 8 == 0 || (bytes->back() >> (read.size() % 8)) == 0);
        if (canonical && EncodeBoolArray("k", read).value_or("") != text)
            Broken("decoded bools encode to another text:", text);
    }
    std::vector<bool> values;
    for (unsigned char c : text) values.push_back(c & 1);
    auto [back, backOk] = Decoded([&] { return DecodeBoolArray("k", EncodeBoolArray("k", values).value_or("")); });
    if (!backOk || back != values) Broken("bools do not survive their encoding");
}

void Strings(std::string_view text) {
    auto [read, ok] = Decoded([&] { return DecodeStringArray("k", text); });
    if (ok) {
        std::optional<std::string> again = EncodeStringArray("k", read);
        if (!again) Broken("decoded strings cannot be encoded:", text);
        // Text after the last string is ignored, so the re-encoding is a prefix.
        if (!text.starts_with(*again)) Broken("decoded strings encode to another text:", text);
    }
    // Values: the text cut at each newline into strings, when they encode.
    std::vector<std::string> values;
    std::string_view rest = text;
    for (std::size_t cut; (cut = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(cut + 1))
        values.emplace_back(rest.substr(0, cut));
    values.emplace_back(rest);
    engine::LogCapture quiet;
    if (std::optional<std::string> encoded = EncodeStringArray("k", values)) {
        auto [back, backOk] = Decoded([&] { return DecodeStringArray("k", *encoded); });
        if (!backOk || back != values) Broken("strings do not survive their encoding");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::StderrSink(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned layout = data[0] % 8;
    if (layout < 6) {
        TypedArrayCode code = kNumeric[layout];
        if (code == TypedArrayCode::Int32)
            Numeric<std::int32_t>(code, text);
        else
            Numeric<float>(code, text);
    } else if (layout == 6) {
        Bools(text);
    } else {
        Strings(text);
    }
    return 0;
}
