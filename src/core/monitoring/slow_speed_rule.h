#pragma once

// When a speed test counts as slow: download or upload below the person's limit. A limit of 0
// watches nothing.
struct SpeedLimits
{
    double downloadMbps = 0;
    double uploadMbps = 0;
    int testsInARow = 3;
};

// Follows finished speed tests: after `testsInARow` slow ones in a row it says Slow, once; the next
// test that is not slow says Recovered, once; nothing in between.
class SlowSpeedRule
{
public:
    enum class Event { None, Slow, Recovered };

    Event observe(const SpeedLimits &limits, double downloadMbps, double uploadMbps);
    static bool isSlow(const SpeedLimits &limits, double downloadMbps, double uploadMbps);

private:
    int m_slowInARow = 0;
    bool m_alerted = false;
};
