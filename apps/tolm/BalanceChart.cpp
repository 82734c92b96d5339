/*
 * Draws a bar and line chart into a bitmap in memory, pixel by pixel. DrawBalanceChart sizes the
 * bitmap and then hands it to a Canvas, whose shapes and text all end in Set, where clipping and
 * the row flip happen. TimeAxis fixes the scale of the right axis from the longest median before
 * anything is placed against it. Later shapes paint over earlier ones, so the order of grid, axes,
 * bars, line and markers decides what stays visible.
 */
#include "apps/tolm/BalanceChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace balance {
namespace {

// Opaque colour without alpha; Set writes 255 for the fourth byte of the pixel.
struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kInk{40, 40, 48};
constexpr Rgb kGrid{225, 228, 234};
// The bar and line colours also paint the axis, tick labels and heading of their series, which
// tells the reader which axis belongs to which.
constexpr Rgb kBar{76, 132, 196};
constexpr Rgb kLine{226, 112, 38};

// 5 × 7 capitals, digits and the few signs the labels use; '#' is ink.
struct Glyph {
    // Matched exactly against a byte of the text, so lower-case letters find no glyph.
    char c;
    // Top row first. Text reads five characters from each of the seven rows without checking their
    // length, so a new glyph must fill them all, using spaces for the blank parts.
    std::array<std::string_view, 7> rows;
};
constexpr Glyph kGlyphs[] = {
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
        {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
        {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
};

// Pixels addressed top-down (as the eye reads the chart); the bitmap keeps
// rows bottom-up, so the flip happens here.
class Canvas {
public:
    explicit Canvas(engine::Bitmap& image) : m_image(image) {}

    // Points outside the image are dropped, so shapes may overhang the edges without checks of
    // their own.
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) return;
        // Four bytes a pixel, rows counted from the bottom: in a 960 × 540 image, (2, 0) lies in
        // stored row 539, at byte (539 × 960 + 2) × 4.
        std::size_t i = (static_cast<std::size_t>(m_image.height - 1 - y) * static_cast<std::size_t>(m_image.width) +
                         static_cast<std::size_t>(x)) *
                        4;
        m_image.pixels[i] = c.r;
        m_image.pixels[i + 1] = c.g;
        m_image.pixels[i + 2] = c.b;
        m_image.pixels[i + 3] = 255;
    }
    // Both corners are included and may come in either order. Equal coordinates therefore still
    // paint one row or column, which is how the grid lines are drawn.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(x, y, c);
    }
    // Tests each point of the enclosing square against the radius; radius 1 gives a plus of five
    // pixels and radius 0 a single one.
    void Disc(int cx, int cy, int radius, Rgb c) {
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, c);
    }
    // Stamps a disc at each step along the line. The longer side sets the number of steps, so
    // neighbouring stamps are at most one pixel apart on both axes and leave no gaps.
    void Line(int x0, int y0, int x1, int y1, int radius, Rgb c) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            // Both ends on the same pixel give zero steps; t stays 0 to avoid dividing by zero,
            // and one disc is drawn.
            const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
            Disc(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
                 radius, c);
        }
    }

    // A character takes five columns and one blank one, but the last blank is not counted: "25%"
    // at scale 2 is 3 × 12 − 2 = 34 pixels wide.
    static int TextWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }
    static int TextHeight(int scale) { return 7 * scale; }
    // Text with its top-left corner at (x, y); characters without a glyph
    // are left blank.
    void Text(int x, int y, std::string_view text, int scale, Rgb c) {
        for (char ch : text) {
            // A linear search through the table for each character; the labels are short enough
            // for that.
            const auto* glyph =
                    std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [&](const Glyph& g) { return g.c == ch; });
            if (glyph != std::end(kGlyphs))
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                            Fill(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                 y + row * scale + scale - 1, c);
            // Advances for characters without a glyph too, so the drawn text keeps the width that
            // TextWidth promised to the callers that centre or right-align it.
            x += 6 * scale;
        }
    }
    void TextCentred(int cx, int y, std::string_view text, int scale, Rgb c) {
        Text(cx - TextWidth(text, scale) / 2, y, text, scale, c);
    }

private:
    // Held by reference: the bitmap must outlive the canvas, and its pixels must already be sized
    // to width × height × 4, since Set checks the coordinates but not the buffer.
    engine::Bitmap& m_image;
};

// A round upper bound for the time axis and its step: 1, 2 or 5 × 10^n a
// step, four or five steps.
void TimeAxis(double longest, double& top, double& step) {
    // With no wins at all longest is 0, whose logarithm is unusable; raising it to 1 gives an axis
    // from 0 to 1 in steps of 0.5.
    longest = std::max(longest, 1.0);
    // A quarter of the range is the smallest step allowed, so the axis has at most four steps. For
    // 130 seconds raw is 32.5 and the magnitude 10; 10 and 20 are too small, so the step is 50 and
    // the top 150.
    const double raw = longest / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    top = std::ceil(longest / step) * step;
}

// %g drops trailing zeros, so the ticks read 50 or 0.5 and not 50.000000.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

engine::Bitmap DrawBalanceChart(const std::vector<ChartLevel>& levels) {
    engine::Bitmap image;
    image.width = kChartWidth;
    image.height = kChartHeight;
    // Must come before the first drawing call, because Set writes straight into this buffer.
    image.pixels.assign(static_cast<std::size_t>(kChartWidth) * kChartHeight * 4, 255);
    Canvas canvas(image);
    canvas.Fill(0, 0, kChartWidth - 1, kChartHeight - 1, kBackground);

    constexpr int kScale = 2;
    // The plot area in pixels from the top-left corner: 760 wide and 370 high, with the margins
    // left for labels. y grows downwards, so values are subtracted from bottom.
    const int left = 100, right = kChartWidth - 100, top = 90, bottom = kChartHeight - 80;

    canvas.TextCentred(kChartWidth / 2, 20, "BOT WIN RATE AND MEDIAN TIME TO WIN PER LEVEL", kScale, kInk);

    // Levels without a win have no median and do not affect the scale.
    double longest = 0;
    for (const ChartLevel& l : levels)
        if (l.medianWinSeconds) longest = std::max(longest, *l.medianWinSeconds);
    double timeTop = 0, timeStep = 0;
    TimeAxis(longest, timeTop, timeStep);

    // Grid and the two value axes: win rate on the left, seconds on the right.
    for (int i = 0; i <= 4; ++i) {
        // Multiplied before dividing to keep the integer rounding small: the 25% line is at 460 −
        // 370 × 1 / 4 = 368.
        const int y = bottom - (bottom - top) * i / 4;
        canvas.Fill(left, y, right, y, kGrid);
        const std::string rate = std::to_string(i * 25) + "%";
        // Right-aligned against the axis by subtracting the text's own width, and centred on the
        // grid line by half its height.
        canvas.Text(left - 10 - Canvas::TextWidth(rate, kScale), y - Canvas::TextHeight(kScale) / 2, rate, kScale,
                    kBar);
    }
    // Repeated addition can land t slightly above timeTop; the half step of slack keeps the top
    // tick without letting in another.
    for (double t = 0; t <= timeTop + timeStep / 2; t += timeStep) {
        const int y = bottom - static_cast<int>(std::lround((bottom - top) * t / timeTop));
        canvas.Fill(right, y, right + 5, y, kLine);
        canvas.Text(right + 10, y - Canvas::TextHeight(kScale) / 2, Number(t), kScale, kLine);
    }
    canvas.Text(left - 80, top - 40, "WIN RATE", kScale, kBar);
    const std::string timeLabel = "MEDIAN WIN (S)";
    canvas.Text(std::min(right + 80, kChartWidth - 8) - Canvas::TextWidth(timeLabel, kScale), top - 40, timeLabel,
                kScale, kLine);
    // The axes come after the grid so that its pale lines do not cut through them.
    canvas.Fill(left, top, left + 1, bottom, kBar);
    canvas.Fill(right - 1, top, right, bottom, kLine);
    canvas.Fill(left, bottom, right, bottom + 1, kInk);

    // At least one slot, so an empty list does not divide by zero and yields a chart with axes
    // only.
    const int count = std::max<int>(1, static_cast<int>(levels.size()));
    const double slot = static_cast<double>(right - left) / count;
    // A bar takes about 64% of its slot: ten levels give slots of 76 pixels and a half width of
    // 24. The limits keep bars visible when there are many levels and stop a single one from
    // filling the plot.
    const int barHalf = std::clamp(static_cast<int>(slot * 0.32), 2, 40);
    auto centre = [&](std::size_t i) {
        return left + static_cast<int>(std::lround(slot * (static_cast<double>(i) + 0.5)));
    };
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double rate = std::clamp(levels[i].winRate, 0.0, 1.0);
        const int height = static_cast<int>(std::lround((bottom - top) * rate));
        // Fill accepts its corners in either order, so a height of 0 would still paint rows bottom
        // − 1 and bottom; the test keeps such levels empty. Ending at bottom − 1 leaves the base
        // line uncovered.
        if (height > 0) canvas.Fill(centre(i) - barHalf, bottom - height, centre(i) + barHalf, bottom - 1, kBar);
        canvas.TextCentred(centre(i), bottom + 10, std::to_string(levels[i].level), kScale, kInk);
    }
    canvas.TextCentred((left + right) / 2, bottom + 40, "LEVEL", kScale, kInk);

    // The time line, broken where a level was never won.
    auto timeY = [&](double seconds) {
        // timeTop is above zero because TimeAxis raises its input to at least 1. With a top of
        // 300, a median of 150 seconds lands at 460 − 185 = 275.
        return bottom - static_cast<int>(std::lround((bottom - top) * std::min(seconds, timeTop) / timeTop));
    };
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].medianWinSeconds) continue;
        const int y = timeY(*levels[i].medianWinSeconds);
        // A segment needs a median at both ends. A won level between two unwon ones gets no
        // segment but still gets its marker.
        if (i + 1 < levels.size() && levels[i + 1].medianWinSeconds)
            canvas.Line(centre(i), y, centre(i + 1), timeY(*levels[i + 1].medianWinSeconds), 1, kLine);
        // The marker follows the segment leaving this point, and the segment arriving was drawn a
        // turn earlier, so the ring and its pale centre lie on top of both.
        canvas.Disc(centre(i), y, 5, kLine);
        canvas.Disc(centre(i), y, 2, kBackground);
    }
    return image;
}

}  // namespace balance
