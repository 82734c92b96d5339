// Damaged files through the readers the game really uses: the content loader,
// the input timeline reader, the replay reader and the PNG decoder.
//
// JSON cases are named as JSON test suites name theirs: y_ must be accepted
// as JSON, n_ must be refused, i_ may go either way. A reader may still
// refuse a y_ file for what it holds (a timeline is not a level); what every
// reader must do with every file is either accept it or refuse it with one
// line of bounded length naming the file. The same goes for PNGs, where y_
// must decode and n_ must be refused. A crash fails the test program, a hang
// its time limit, and a huge allocation the peak memory checks.
//
// The cases are the hand-made files in corpus/ and the ones made below:
// long and deep texts, damaged copies of valid timelines, replays and content
// files (cut short, NUL bytes put in, numbers made extreme), and PNGs cut
// short, mislabelled, with broken compressed data or claiming huge sizes.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

#include "engine/app/Replay.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/ErrorLine.h"
#include "engine/core/Log.h"
#include "engine/input/Timeline.h"
#include "engine/render/Bitmap.h"
#include "tests/support/TestWorld.h"

namespace hardening_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

struct Case {
    std::string name;  // y_..., n_... or i_...
    std::string bytes;
};

enum class Expect { Accept, Refuse, Either };

Expect ExpectOf(const std::string& name) {
    if (name.starts_with("y_")) return Expect::Accept;
    if (name.starts_with("n_")) return Expect::Refuse;
    return Expect::Either;
}

std::vector<Case> CorpusFiles(std::string_view extension) {
    std::vector<Case> cases;
    for (const auto& entry : fs::directory_iterator(TOLM_HARDENING_CORPUS)) {
        if (entry.path().extension() != extension) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        cases.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    EXPECT_FALSE(cases.empty()) << "no " << extension << " files in " << TOLM_HARDENING_CORPUS;
    return cases;
}

// Peak resident memory of this process so far, in MB.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A refusal is one line, bounded, and names the file.
void ExpectClearError(const std::string& reader, const fs::path& file, const std::string& error) {
    SCOPED_TRACE(reader + " on " + file.filename().string());
    EXPECT_FALSE(error.empty()) << "refused without a reason";
    EXPECT_LE(error.size(), kMaxErrorLineBytes);
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(file.filename().string()), std::string::npos) << error;
}

// --- JSON ---------------------------------------------------------------------------

// Every position where `text` can be cut, thinned out to about `count`.
std::vector<std::size_t> CutPoints(const std::string& text, std::size_t count) {
    std::vector<std::size_t> points;
    const std::size_t step = std::max<std::size_t>(1, text.size() / count);
    for (std::size_t at = 0; at < text.size(); at += step) points.push_back(at);
    return points;
}

// Damaged copies of a valid JSON text: cut short, with a NUL byte put in,
// and with each number made extreme in turn.
void AddDamagedCopies(const std::string& name, const std::string& valid, std::vector<Case>& cases) {
    cases.push_back({"y_" + name, valid});
    for (std::size_t at : CutPoints(valid, 40))
        cases.push_back({"n_" + name + "_cut_at_" + std::to_string(at), valid.substr(0, at)});
    for (std::size_t at : CutPoints(valid, 12)) {
        std::string withNul = valid;
        withNul.insert(at, 1, '\0');
        cases.push_back({"n_" + name + "_nul_at_" + std::to_string(at), withNul});
    }
    static const char* const kExtremes[] = {"4294967296", "-4294967297", "18446744073709551615", "18446744073709551616",
                                            "1e400",      "-0.5",        "9223372036854775808",  "1e-400"};
    std::size_t numbers = 0;
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const bool starts = (std::isdigit(static_cast<unsigned char>(valid[at])) || valid[at] == '-') &&
                            (at == 0 || std::string_view(" :[,").find(valid[at - 1]) != std::string_view::npos);
        if (!starts) continue;
        std::size_t end = valid.find_first_not_of("0123456789.eE+-", at);
        const char* extreme = kExtremes[numbers++ % std::size(kExtremes)];
        cases.push_back(
                {"i_" + name + "_number_at_" + std::to_string(at), valid.substr(0, at) + extreme + valid.substr(end)});
    }
}

std::vector<Case> JsonCases() {
    std::vector<Case> cases = CorpusFiles(".json");
    const std::string longText(1 << 20, 'a');
    const std::string longName(100'000, 'k');
    cases.push_back({"n_unterminated_long_string", R"({"kind": "input", "events": [], "x": ")" + longText});
    cases.push_back({"n_deep_arrays", std::string(100'000, '[')});
    cases.push_back({"n_deep_objects", [] {
                         std::string s;
                         for (int i = 0; i < 50'000; ++i) s += "{\"a\":";
                         return s;
                     }()});
    cases.push_back({"n_empty", ""});
    cases.push_back({"n_binary", std::string("\x7f"
                                             "ELF\x02\x01\x00\x00\xff\xfe",
                                             10)});
    // Valid JSON whose names and values end up in messages.
    cases.push_back({"y_long_member_name", R"({"kind": "input", "events": [], ")" + longName + R"(": 1})"});
    cases.push_back(
            {"y_long_event_type", R"({"kind": "input", "events": [{"frame": 1, "type": ")" + longName + R"("}]})"});
    cases.push_back(
            {"y_long_asset_field", R"({"kind": "asset", "type": "Material", "fields": {")" + longName + R"(": 1}})"});
    cases.push_back({"y_line_breaks_in_a_name", R"({"kind": "input", "events": [], "two\nlines\r\n": 1})"});
    cases.push_back({"y_long_key_name", R"({"kind": "input", "events": [{"frame": 1, "type": "keyDown", "key": ")" +
                                                longName + R"("}]})"});

    std::ifstream taps(TOLM_HARDENING_CORPUS "/../../engine/app/data/taps.json", std::ios::binary);
    AddDamagedCopies("timeline", std::string(std::istreambuf_iterator<char>(taps), {}), cases);

    RecordedRun run;
    run.seed = 7;
    run.settings = {{"level", 3}};
    run.frames = 130;
    run.stateHashes = {{60, 1}, {120, 2}};
    InputEvent down;
    down.type = InputEventType::MouseDown;
    down.position = {10, 20};
    run.input.events.push_back({3, down});
    AddDamagedCopies("replay", run.ToJson(), cases);

    AddDamagedCopies("material", R"({"kind": "asset", "type": "Material", "name": "Wall", "fields": {
  "color": [0.5, 0.25, 1, 1], "baseMapOffset": [0, 0.5], "baseMapScale": [2, 2], "lit": false, "blend": "Alpha"}})",
                     cases);
    AddDamagedCopies("template", R"({"kind": "template", "root": {"name": "Hud", "layer": 5, "components": [
  {"type": "UiRect", "anchoredPosition": [12, -12], "sizeDelta": [200, 24]}],
  "children": [{"name": "Label", "components": [{"type": "UiRect", "sizeDelta": [10, 10]}]}]}})",
                     cases);
    return cases;
}

class HardeningTest : public tolm::testing::TestWorld {
protected:
    fs::path WriteCase(const Case& c, const std::string& extension) {
        const fs::path file = DataDir() / "content" / (c.name + extension);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        return file;
    }
};

TEST_F(HardeningTest, EveryReaderOfJsonAcceptsOrRefusesEachDamagedFileClearly) {
    Resources::Root(DataDir() / "content");
    LogCapture log;  // what a loaded asset logs is not the point here
    const std::vector<Case> cases = JsonCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = WriteCase(c, ".json");
        ContentErrors syntax;
        const bool isJson = ParseJson(c.bytes, file.string(), syntax).has_value();
        const Expect expect = ExpectOf(c.name);
        EXPECT_TRUE(expect != Expect::Accept || isJson) << syntax.front().Text();
        EXPECT_TRUE(expect != Expect::Refuse || !isJson) << "accepted as JSON";

        std::string error;
        const bool timeline = Timeline::Load(file, &error).has_value();
        if (!timeline) ExpectClearError("the timeline reader", file, error);

        error.clear();
        // The stored values the game's replays restore, with its ranges.
        static const std::vector<engine::ReplaySetting> kRestorable = {{"level", 1, 1 << 20},
                                                                       {"health", -(1 << 20), 1 << 20}};
        const bool replay = RecordedRun::Load(file, kRestorable, &error).has_value();
        if (!replay) ExpectClearError("the replay reader", file, error);

        ContentErrors errors;
        Resources::Clear();
        const bool content = Resources::Load(c.name, errors) != nullptr;
        if (!content) {
            EXPECT_FALSE(errors.empty());
            for (const ContentError& e : errors) ExpectClearError("the content loader", file, e.Text());
        }
        EXPECT_TRUE(isJson || !(timeline || replay || content)) << "a reader took a file that is not JSON";
        fs::remove(file);
    }
    EXPECT_LT(PeakMegabytes(), 400);
}

// The faults these cases were made for, each with what it must say.
TEST_F(HardeningTest, OutOfRangeNumbersNulBytesAndLongNamesGetTheirOwnMessage) {
    Resources::Root(DataDir() / "content");
    struct Expected {
        std::string name, message;
    };
    const Expected timelines[] = {
            {"y_button_out_of_range", "/events/0/button: expected a button from 0 to 2"},
            {"n_document_then_nul", "/: not valid JSON at line 1, column 45: a NUL byte"},
            {"n_multidigit_number_then_nul", "/: not valid JSON at line 1, column 5: a NUL byte"},
            {"y_long_event_type", "/events/0/type: unknown event type \"kkkk"},
            {"y_line_breaks_in_a_name", "/two\\nlines\\r\\n: unknown field"},
    };
    std::map<std::string, std::string> bytes;
    for (const Case& c : JsonCases()) bytes[c.name] = c.bytes;
    for (const Expected& e : timelines) {
        const fs::path file = WriteCase({e.name, bytes.at(e.name)}, ".json");
        std::string error;
        EXPECT_FALSE(Timeline::Load(file, &error)) << e.name;
        EXPECT_NE(error.find(e.message), std::string::npos) << e.name << " gave: " << error;
        ExpectClearError("the timeline reader", file, error);
    }
    // An unknown member of a hundred thousand characters is still one line.
    ContentErrors errors;
    WriteCase({"long", bytes.at("y_long_asset_field")}, ".json");
    EXPECT_FALSE(Resources::Load("long", errors));
    ASSERT_EQ(errors.size(), 1u);
    // The cut keeps the end, which says what is wrong and what would do.
    EXPECT_TRUE(errors[0].Text().ends_with("kkk' of Material (its fields: color, baseMap, baseMapFile, baseMapOffset, "
                                           "baseMapScale, lit, blend)"))
            << errors[0].Text();
    EXPECT_LE(errors[0].Text().size(), kMaxErrorLineBytes);
}

// Content names files inside its root: a path out of it is a problem of the
// file and the field, and the file builds nothing.
TEST_F(HardeningTest, ContentFilePathsOutsideTheRootAreRefused) {
    Resources::Root(DataDir() / "content");
    struct PathCase {
        std::string type, field, value;
    };
    const PathCase cases[] = {
            {"Texture", "file", "../../etc/passwd"},
            {"Texture", "file", "/etc/passwd"},
            {"Material", "baseMapFile", "ui/../../../outside.png"},
            {"Sprite", "textureFile", "/tmp/hud.png"},
            {"SpriteSheet", "textureFile", "../hud.png"},
            {"Font", "file", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
            {"Font", "boldFile", "../fonts/Bold.ttf"},
    };
    int index = 0;
    for (const PathCase& c : cases) {
        const std::string name = "paths" + std::to_string(index++);
        WriteCase({name, R"({"kind": "asset", "type": ")" + c.type + R"(", "fields": {")" + c.field + R"(": ")" +
                                 c.value + R"("}})"},
                  ".json");
        ContentErrors errors;
        LogCapture log;
        EXPECT_FALSE(Resources::Load(name, errors)) << c.type << " " << c.value;
        ASSERT_EQ(errors.size(), 1u) << c.type << " " << c.value;
        EXPECT_NE(errors[0].Text().find(name + ".json: /fields/" + c.field +
                                        ": expected a file path inside the content root"),
                  std::string::npos)
                << errors[0].Text();
        EXPECT_EQ(log.CountOf(LogKind::Error), 0) << "a refused file reads nothing";
    }
    // Inside the root, however written, is fine.
    WriteCase({"inside", R"({"kind": "asset", "type": "Material", "fields": {"baseMapFile": "ui/./a/../b.png"}})"},
              ".json");
    ContentErrors errors;
    EXPECT_TRUE(Resources::Load("inside", errors));
    EXPECT_TRUE(errors.empty());
}

// --- PNG ----------------------------------------------------------------------------

void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::string Chunk(const std::string& type, const std::string& data, bool goodCrc = true) {
    std::string out;
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    Put32(out, static_cast<std::uint32_t>(goodCrc ? crc : ~crc));
    return out;
}

std::string Header(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType) {
    std::string ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    ihdr += static_cast<char>(bitDepth);
    ihdr += static_cast<char>(colorType);
    ihdr += std::string(3, '\0');  // deflate, adaptive filters, no interlace
    return Chunk("IHDR", ihdr);
}

std::string Compress(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// The zlib stream of `bytes` zero bytes, made a megabyte at a time.
std::string CompressedZeros(std::size_t bytes) {
    z_stream z{};
    deflateInit(&z, 9);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::array<char, 1 << 16> buffer;
    while (true) {
        const std::size_t take = std::min(bytes, zeros.size());
        bytes -= take;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(take);
        const int flush = bytes == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            result = deflate(&z, flush);
            out.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && result == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return out;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG of `rows` (each with its filter byte) compressed whole.
std::string Png(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, const std::string& rows,
                const std::string& extraChunks = "") {
    return kSignature + Header(width, height, bitDepth, colorType) + extraChunks + Chunk("IDAT", Compress(rows)) +
           Chunk("IEND", "");
}

std::string Rows(std::uint32_t height, std::size_t rowBytes) {
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows += '\0';  // no filter
        for (std::size_t x = 0; x < rowBytes; ++x) rows += static_cast<char>((x * 37 + y * 11) & 0xFF);
    }
    return rows;
}

std::vector<Case> PngCases() {
    std::vector<Case> cases = CorpusFiles(".png");
    const std::string rgba = Png(3, 2, 8, 6, Rows(2, 12));
    cases.push_back({"y_rgba_3x2", rgba});
    cases.push_back({"y_gray_1x1", Png(1, 1, 8, 0, Rows(1, 1))});
    cases.push_back({"y_gray_16_bit", Png(2, 2, 16, 0, Rows(2, 4))});
    cases.push_back({"y_palette_2x2", Png(2, 2, 8, 3, Rows(2, 2), Chunk("PLTE", std::string(3 * 256, '\x40')))});
    // Cut short: refused while the image data is incomplete; the decoder
    // needs nothing after it (IEND).
    const std::size_t end = rgba.size() - 12;
    for (std::size_t at : CutPoints(rgba, 30))
        cases.push_back({(at < end ? "n_cut_at_" : "i_cut_at_") + std::to_string(at), rgba.substr(0, at)});
    cases.push_back({"n_bad_signature", "\x89PNX" + rgba.substr(4)});
    cases.push_back({"n_zero_width", Png(0, 2, 8, 6, Rows(2, 0))});
    cases.push_back({"n_bad_bit_depth", Png(2, 2, 3, 0, Rows(2, 1))});
    cases.push_back({"n_bad_color_type", Png(2, 2, 8, 5, Rows(2, 4))});
    cases.push_back({"n_no_image_data", kSignature + Header(2, 2, 8, 6) + Chunk("IEND", "")});
    cases.push_back({"n_broken_zlib", kSignature + Header(2, 2, 8, 6) + Chunk("IDAT", "\x78\x9c garbage, not deflate") +
                                              Chunk("IEND", "")});
    cases.push_back({"n_too_little_data", Png(64, 64, 8, 6, Rows(2, 256))});
    cases.push_back({"n_width_beyond_31_bits", Png(0x80000000u, 1, 8, 0, Rows(1, 1))});
    // Sizes far beyond the bound, claimed by a few bytes.
    cases.push_back({"n_huge_header", Png(20000, 20000, 8, 0, Rows(1, 1))});
    // A decompression bomb: 100 Mpixel of grey that compresses to ~100 KB and
    // would take 400 MB as RGBA.
    cases.push_back({"n_bomb_10000x10000", kSignature + Header(10000, 10000, 8, 0) +
                                                   Chunk("IDAT", CompressedZeros(std::size_t{10001} * 10000)) +
                                                   Chunk("IEND", "")});
    // Damage the decoder does not look for.
    std::string badCrc = rgba;
    badCrc[kSignature.size() + 8 + 13] ^= 1;  // the IHDR's CRC
    cases.push_back({"i_bad_crc", badCrc});
    cases.push_back({"i_no_end", rgba.substr(0, rgba.size() - 12)});
    cases.push_back({"i_trailing_garbage", rgba + "garbage after the end"});
    return cases;
}

TEST_F(HardeningTest, ThePngDecoderAcceptsOrRefusesEachDamagedFileClearly) {
    for (const Case& c : PngCases()) {
        SCOPED_TRACE(c.name);
        const fs::path file = WriteCase(c, ".png");
        std::string error;
        std::optional<Bitmap> image = ReadPng(file, &error);
        const Expect expect = ExpectOf(c.name);
        EXPECT_TRUE(expect != Expect::Accept || image) << error;
        EXPECT_TRUE(expect != Expect::Refuse || !image) << "decoded";
        if (image) {
            EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4);
        } else {
            ExpectClearError("the PNG decoder", file, error);
        }
        fs::remove(file);
    }
    EXPECT_LT(PeakMegabytes(), 300) << "an image was decoded past the pixel bound";
}

TEST_F(HardeningTest, AnImageBeyondThePixelBoundIsRefusedFromItsHeader) {
    // Grey: within what the decoder itself would take on (a gigabyte of
    // samples), 1.6 GB once made RGBA.
    const fs::path file = WriteCase({"huge", Png(20000, 20000, 8, 0, Rows(1, 1))}, ".png");
    std::string error;
    EXPECT_FALSE(ReadPng(file, &error));
    EXPECT_EQ(error, file.string() + ": 20000×20000 pixels, more than the 67108864 (8192×8192) an image may hold");
    EXPECT_EQ(kMaxImagePixels, 8192 * 8192);
}

}  // namespace
}  // namespace hardening_test
