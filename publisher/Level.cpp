/*
 * Turns a level's progress into named events for the internal analytics manager. The name is built
 * once, in the constructor, and each call adds its own prefix or suffix. The one value that
 * changes is the start time, written by ProgressionStart and read by PostTime, which completion
 * and failure both end in, so finishing a level sends two reports.
 */
#include "publisher/Level.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "publisher/internal/AnalyticsManager.h"

namespace Pellkin::VorloSDK::Analytics {

// The parameter has been moved from by the time the name is formatted, so FormatName reads the
// member. This relies on m_levelNumber being declared before _formattedLevelNumber.
Level::Level(Internal::Analytics::AnalyticsManager& analyticsManager, std::string levelNumber)
    : _analyticsManager(&analyticsManager),
      m_levelNumber(std::move(levelNumber)),
      _formattedLevelNumber(FormatName(m_levelNumber)) {}

std::string Level::FormatName(const std::string& levelNumber) {
    // all_of is true for an empty range, which is how the empty key comes to be padded. The minus
    // sign in "-5" fails the test, so that key stays as it is.
    bool digits = std::all_of(levelNumber.begin(), levelNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::string name = levelNumber;
    // The size check also keeps the unsigned subtraction from wrapping for keys longer than four;
    // "7" gets 4 - 1 = 3 zeros.
    if (digits && name.size() < 4) name.insert(0, 4 - name.size(), '0');
    return "Level_" + name;
}

Level& Level::ProgressionStart() {
    // A new start overwrites the previous one, so a retry is timed from its own beginning.
    _levelStartedDate = engine::Time::RealTimeSinceStart();
    _analyticsManager->LevelStarted(_formattedLevelNumber);
    return *this;
}

Level& Level::ProgressionComplete() {
    _analyticsManager->LevelPassed(_formattedLevelNumber, 0);
    return PostTime();
}

Level& Level::ProgressionFailed() {
    _analyticsManager->LevelFailed(_formattedLevelNumber, 0);
    return PostTime();
}

// The start time is not cleared: with a start at 10 s, posting at 25 s reports 15 and posting
// again at 30 s reports 20.
Level& Level::PostTime() {
    _analyticsManager->CustomEvent("Time:" + _formattedLevelNumber,
                                   engine::Time::RealTimeSinceStart() - _levelStartedDate);
    return *this;
}

Level& Level::Score(int score) {
    _analyticsManager->CustomEvent(_formattedLevelNumber, static_cast<float>(score));
    return *this;
}

Level& Level::Progression(int percentage) {
    _analyticsManager->CustomEvent("Progression:" + _formattedLevelNumber, static_cast<float>(percentage));
    return *this;
}

Level& Level::EarnMoney(int earnedValue, int totalValue) {
    _analyticsManager->CustomEvent("ClaimableMoney:" + _formattedLevelNumber, static_cast<float>(earnedValue));
    _analyticsManager->CustomEvent("TotalMoney:" + _formattedLevelNumber, static_cast<float>(totalValue));
    return *this;
}

// Sends the same event as Score(0) and leaves the start time alone.
Level& Level::Reset() {
    _analyticsManager->CustomEvent(_formattedLevelNumber, 0.0f);
    return *this;
}

Level& Level::Skip() {
    _analyticsManager->CustomEvent("Skip:" + _formattedLevelNumber, 0.0f);
    return *this;
}

Level& Level::CustomEvent(const std::string& eventName) {
    _analyticsManager->CustomEvent(_formattedLevelNumber + ":" + eventName);
    return *this;
}

Level& Level::CustomEvent(const std::string& eventName, float eventValue) {
    _analyticsManager->CustomEvent(_formattedLevelNumber + ":" + eventName, eventValue);
    return *this;
}

}  // namespace Pellkin::VorloSDK::Analytics
