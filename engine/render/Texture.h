#pragma once
// Texture: an RGBA image (8 bits a channel) that materials draw with. Rows
// are kept bottom-up, as texture coordinates run (v = 0 is the bottom row).
// Textures repeat: coordinates outside 0..1 wrap.
//
// Load one from a PNG file with Texture::Load (cached per World) or make one
// in code (Reset, Pixel, Fill) and call MarkChanged when done, so the GPU copy
// is brought up to date before the next frame is drawn. As content, an asset
// of type Texture names its PNG in `file`.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Color.h"

namespace engine {

class Texture : public DataAsset {
    TOLM_CLASS(Texture, DataAsset)
public:
    std::string file;    // a PNG, relative to the content root (in code, also absolute)
    bool smooth = true;  // bilinear filtering; false: nearest pixel

    // The texture of a PNG under the content root (or an absolute path),
    // loaded once per World; nullptr (and an error logged once) when it
    // cannot be read.
    static Texture* Load(std::string_view path);

    // Replaces the pixels with a PNG's; false (with the reason in error)
    // when it cannot be read, and then nothing changes.
    bool LoadPng(const std::filesystem::path& path, std::string* error = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // width × height × 4 bytes, rows bottom-up.
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }

    // New size, filled with the colour.
    void Reset(int width, int height, const Color& fill = Color::white);
    void Fill(const Color& color);
    // (0, 0) is the bottom-left pixel; out-of-range pixels are ignored.
    void Pixel(int x, int y, const Color& color);
    Color Pixel(int x, int y) const;
    // Marks the pixels changed (Pixel, Fill and Reset do not, so that many
    // changes cost one upload).
    void MarkChanged() { ++m_version; }
    std::uint64_t Version() const { return m_version; }

    void AfterFieldsWritten() override;
    // As content, the file path must stay inside the content root
    // (Resources::CheckFilePath).
    void CheckAuthored(std::vector<ContentProblem>& problems) const override;

private:
    int m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::uint64_t m_version = 1;
    std::string m_loaded;  // the file the pixels came from
};

}  // namespace engine
