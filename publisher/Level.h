#pragma once
// Level trackers: the game reports a level's progression through the
// tracker PellkinSDK::Analytics()->GetLevel(n) hands out. Each operation
// sends its report through the internal analytics manager and returns the
// tracker, so calls chain:
//
//     PellkinSDK::Analytics()->GetLevel(level).ProgressionStart();
//
// The tracker's name is "Level_" + its key, a key of decimal digits only
// (the empty key included) padded with zeros to four: 7 -> Level_0007,
// 12345 -> Level_12345, -5 -> Level_-5, Boss -> Level_Boss, "" -> Level_0000.
//
// Times are on the real clock (engine::Time::RealTimeSinceStart, seconds
// since the application started, not slowed by the time scale). Start
// times are not stored: a level completed without a ProgressionStart in
// this launch reports the time since start-up.

#include <string>

namespace Pellkin::Internal::Analytics {
class AnalyticsManager;
}

namespace Pellkin::VorloSDK::Analytics {

class ILevel {
public:
    virtual ~ILevel() = default;
    // Notes the real time, then reports LevelStarted.
    virtual ILevel& ProgressionStart() = 0;
    // LevelPassed with score 0, then PostTime.
    virtual ILevel& ProgressionComplete() = 0;
    // LevelFailed with score 0, then PostTime.
    virtual ILevel& ProgressionFailed() = 0;
    // "Time:<name>" with the seconds since the last ProgressionStart.
    virtual ILevel& PostTime() = 0;
    // "<name>" with the score.
    virtual ILevel& Score(int score) = 0;
    // "Progression:<name>" with the percentage.
    virtual ILevel& Progression(int percentage) = 0;
    // "ClaimableMoney:<name>" with earnedValue, then "TotalMoney:<name>".
    virtual ILevel& EarnMoney(int earnedValue, int totalValue) = 0;
    // "<name>" with 0.
    virtual ILevel& Reset() = 0;
    // "Skip:<name>" with 0.
    virtual ILevel& Skip() = 0;
    // "<name>:<eventName>", without or with a value.
    virtual ILevel& CustomEvent(const std::string& eventName) = 0;
    virtual ILevel& CustomEvent(const std::string& eventName, float eventValue) = 0;
};

class Level : public ILevel {
public:
    // Reports to `analyticsManager` (not owned; lives for the process).
    Level(Internal::Analytics::AnalyticsManager& analyticsManager, std::string levelNumber);

    const std::string& LevelNumber() const { return m_levelNumber; }
    // The event name, fixed at construction.
    const std::string& FormattedLevelNumber() const { return _formattedLevelNumber; }
    // Real time of the last ProgressionStart, 0 before the first.
    float LevelStartedDate() const { return _levelStartedDate; }

    // The name a key gets (see the top of this file).
    static std::string FormatName(const std::string& levelNumber);

    Level& ProgressionStart() override;
    Level& ProgressionComplete() override;
    Level& ProgressionFailed() override;
    Level& PostTime() override;
    Level& Score(int score) override;
    Level& Progression(int percentage) override;
    Level& EarnMoney(int earnedValue, int totalValue) override;
    Level& Reset() override;
    Level& Skip() override;
    Level& CustomEvent(const std::string& eventName) override;
    Level& CustomEvent(const std::string& eventName, float eventValue) override;

private:
    Internal::Analytics::AnalyticsManager* _analyticsManager;
    std::string m_levelNumber;
    std::string _formattedLevelNumber;
    float _levelStartedDate = 0;
};

}  // namespace Pellkin::VorloSDK::Analytics
