// A random source that gives the same numbers for the same seed on every platform and
// compiler: the Mersenne Twister is fixed by the standard, and the ranges are derived here
// rather than by the library's distributions, whose algorithms vary.
#pragma once

#include <QtGlobal>
#include <iterator>
#include <random>

namespace velka::tools {

class SeededRandom {
public:
    explicit SeededRandom(quint32 seed) : engine_(seed) {}

    quint32 next() { return static_cast<quint32>(engine_()); }
    // 0 to n - 1; 0 when n <= 0.
    int below(int n) {
        if (n <= 0) return 0;
        return static_cast<int>((static_cast<quint64>(next()) * static_cast<quint64>(n)) >> 32);
    }
    // lo to hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // A money-like amount from lo to hi in hundredths.
    double amount(double lo, double hi) {
        const int cents = between(qRound(lo * 100), qRound(hi * 100));
        return cents / 100.0;
    }
    template <typename List>
    const auto& pick(const List& list) {
        return list[below(static_cast<int>(std::size(list)))];
    }

private:
    std::mt19937 engine_;
};

}  // namespace velka::tools
