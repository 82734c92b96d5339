#include "engine/render/Bitmap.h"

#include <cstring>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/storage/Files.h"

namespace engine {

std::optional<Bitmap> ReadPng(const std::filesystem::path& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    std::uint8_t* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = path.string() + ": cannot be read as an image (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Bitmap image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(h - 1 - y) * row,
                    data + static_cast<std::size_t>(y) * row, row);
    stbi_image_free(data);
    return image;
}

bool WritePng(const std::filesystem::path& path, const Bitmap& image, bool opaque, std::string* error) {
    std::size_t row = static_cast<std::size_t>(image.width) * 4;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != row * static_cast<std::size_t>(image.height)) {
        if (error) *error = path.string() + ": no image to write";
        return false;
    }
    std::vector<std::uint8_t> topDown(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row);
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
