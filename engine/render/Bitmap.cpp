/*
 * Reads image files into RGBA bitmaps and writes bitmaps out as PNG, turning the row order over
 * both ways, since the files start at the top row and a Bitmap at the bottom one. Reading goes
 * from file bytes to header to pixel count to decoding and stops at the first step that fails.
 * Writing checks the buffer against its dimensions, encodes in memory and hands the bytes to Files
 * in one piece.
 */
#include "engine/render/Bitmap.h"

#include <climits>
#include <cstring>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/ErrorLine.h"
#include "engine/storage/Files.h"

namespace engine {

std::optional<Bitmap> ReadPng(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = ErrorLine(path.string() + ": " + why);
        return std::nullopt;
    };
    std::string why;
    std::optional<std::string> bytes = Files::Read(path, why);
    if (!bytes) return fail("cannot be read: " + why);
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes->data());
    static_assert(Files::kMaxReadBytes <= INT_MAX, "stb_image takes the size as an int");
    const int size = static_cast<int>(bytes->size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(encoded, size, &w, &h, &channels))
        return fail(std::string("cannot be read as an image (") + stbi_failure_reason() + ")");
    // The product is taken in 64 bits because two int sides can overflow: 65536 × 65536 is 2^32.
    // An image of 8192 × 8193 is just over the limit and is refused.
    if (static_cast<std::int64_t>(w) * h > kMaxImagePixels)
        return fail(std::to_string(w) + "×" + std::to_string(h) + " pixels, more than the " +
                    std::to_string(kMaxImagePixels) + " (8192×8192) an image may hold");
    // The final 4 asks for RGBA whatever the file holds, so the copy below can count on 4 bytes a
    // pixel.
    std::uint8_t* data = stbi_load_from_memory(encoded, size, &w, &h, &channels, 4);
    if (!data) return fail(std::string("cannot be read as an image (") + stbi_failure_reason() + ")");
    Bitmap image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::size_t row = static_cast<std::size_t>(w) * 4;
    // With h = 3, rows 0, 1 and 2 of data land in rows 2, 1 and 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(h - 1 - y) * row,
                    data + static_cast<std::size_t>(y) * row, row);
    stbi_image_free(data);
    return image;
}

bool WritePng(const std::filesystem::path& path, const Bitmap& image, bool opaque, std::string* error) {
    std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // A buffer shorter than its dimensions claim would make the row copies below read past its
    // end.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != row * static_cast<std::size_t>(image.height)) {
        if (error) *error = path.string() + ": no image to write";
        return false;
    }
    std::vector<std::uint8_t> topDown(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row);
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on.
    if (opaque)
        for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    // Encoded in memory first: stb's own file writer does not check its
    // writes, so a full disk would pass as a saved (empty or cut) image.
    std::string encoded;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, topDown.data(),
                                static_cast<int>(row))) {
        if (error) *error = path.string() + ": cannot be encoded as PNG";
        return false;
    }
    return Files::WriteTextAtomic(path, encoded, error);
}

}  // namespace engine
