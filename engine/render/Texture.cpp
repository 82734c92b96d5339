/*
 * Holds an image as 8-bit RGBA bytes, filled from a PNG or by code, and converts to and from float
 * colours at the edge. Loading by path goes through the current World's RenderSystem, which caches
 * the result, while an asset's own file is read when its fields are written. Only a successful PNG
 * load raises the version here; code that edits pixels has to call MarkChanged itself.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderSystem.h"

namespace engine {

TOLM_REFLECT(Texture, "Texture") {
    t.Field<&Texture::file>("file");
    t.Field<&Texture::smooth>("smooth");
}

namespace {
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

std::filesystem::path Resolve(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    return p.is_absolute() ? p : Resources::Root() / p;
}
}  // namespace

// Gives nullptr without a current World, as the cache belongs to one.
Texture* Texture::Load(std::string_view path) {
    World* world = World::CurrentOrNull();
    if (!world || path.empty()) return nullptr;
    return RenderSystem::Of(*world).LoadTexture(path);
}

bool Texture::LoadPng(const std::filesystem::path& path, std::string* error) {
    // Decoded into a separate bitmap, so a failed read leaves size, pixels and version as they
    // were.
    std::optional<Bitmap> image = ReadPng(path, error);
    if (!image) return false;
    m_width = image->width;
    m_height = image->height;
    m_pixels = std::move(image->pixels);
    MarkChanged();
    return true;
}

void Texture::Reset(int width, int height, const Color& fill) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Widened before multiplying, so a large size does not overflow int. A zero or negative side
    // gives an empty image.
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
    Fill(fill);
}

void Texture::Fill(const Color& c) {
    for (std::size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        m_pixels[i] = Byte(c.r);
        m_pixels[i + 1] = Byte(c.g);
        m_pixels[i + 2] = Byte(c.b);
        m_pixels[i + 3] = Byte(c.a);
    }
}

void Texture::Pixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Four bytes a pixel, row by row: in an image 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 4 =
    // 36.
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    m_pixels[i] = Byte(c.r);
    m_pixels[i + 1] = Byte(c.g);
    m_pixels[i + 2] = Byte(c.b);
    m_pixels[i + 3] = Byte(c.a);
}

Color Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear;
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    return {m_pixels[i] / 255.0f, m_pixels[i + 1] / 255.0f, m_pixels[i + 2] / 255.0f, m_pixels[i + 3] / 255.0f};
}

void Texture::CheckAuthored(std::vector<ContentProblem>& problems) const {
    Resources::CheckFilePath("/file", file, problems);
}

void Texture::AfterFieldsWritten() {
    // Writing other fields, such as smooth, does not read the PNG again. m_loaded is set only on
    // success, so a failed file is retried at the next write.
    if (file.empty() || file == m_loaded) return;
    std::string error;
    if (LoadPng(Resolve(file), &error))
        m_loaded = file;
    else
        Log::Error("Texture '" + std::string(Name()) + "': " + error);
}

}  // namespace engine
