#pragma once
// The balance report's chart: win rate per level as bars on the left axis
// (0–100 %) and the median time to win as a line on its own right axis (game
// seconds), with the level numbers under the bars. Drawn in software with a
// built-in pixel font, so it needs no window, GL context or font file.

#include <optional>
#include <vector>

#include "engine/render/Bitmap.h"

namespace balance {

constexpr int kChartWidth = 960;   // pixels
constexpr int kChartHeight = 540;  // pixels

struct ChartLevel {
    int level = 0;
    double winRate = 0;                      // 0..1
    std::optional<double> medianWinSeconds;  // none when the level was never won
};

// The chart of `levels`, in the order given, kChartWidth × kChartHeight,
// opaque. Levels never won have a bar of zero and a gap in the line. Cost:
// one pass over the pixels.
engine::Bitmap DrawBalanceChart(const std::vector<ChartLevel>& levels);

}  // namespace balance
