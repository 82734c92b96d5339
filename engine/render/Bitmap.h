#pragma once
// PNG files in and out (stb_image, stb_image_write), as RGBA, 8 bits a
// channel, rows bottom-up: the order OpenGL reads pixels back in and
// textures are sampled in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4, rows bottom-up
};

// The most pixels an image read may hold (8192 × 8192, 256 MB as RGBA). The
// size is read from the header before anything is decoded, so a small file
// that claims a huge image (a decompression bomb) costs nothing.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{8192} * 8192;

// nullopt (with the reason in error, naming the file) when the file cannot be
// read (Files::Read, so at most Files::kMaxReadBytes), holds more than
// kMaxImagePixels or cannot be decoded.
std::optional<Bitmap> ReadPng(const std::filesystem::path& path, std::string* error = nullptr);
// Writes the image top row first, as image files are read, with every pixel
// made opaque when `opaque` is set. The file is replaced atomically (see
// Files::WriteTextAtomic): a failed write leaves any old file as it was and
// returns false with the reason.
bool WritePng(const std::filesystem::path& path, const Bitmap& image, bool opaque, std::string* error = nullptr);

}  // namespace engine
