#include "SpinValue.h"

#include <cstdint>

namespace {

int hexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isX(QChar ch)
{
    return ch == u'x' || ch == u'X';
}

} // namespace

std::optional<int> SpinValue(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == u' ')
        ++i;

    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text.at(i) == u'$' || isX(text.at(i)))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && isX(text.at(i + 1))) {
        hex = true;
        i += 2;
    }

    const qsizetype firstDigit = i;
    // Both forms stop accumulating once past every 32-bit value, so any length of input is safe;
    // the scan still runs on so that trailing characters are noticed.
    constexpr std::uint64_t past = 0x1'0000'0000ULL;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        int digit;
        if (hex) {
            digit = hexDigit(text.at(i));
        } else {
            const char16_t c = text.at(i).unicode();
            digit = (c >= u'0' && c <= u'9') ? int(c - u'0') : -1;
        }
        if (digit < 0)
            break;
        if (magnitude < past)
            magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(digit);
    }
    if (i == firstDigit || i != n)
        return std::nullopt;

    if (hex) {
        // Leading zeros are harmless; what counts is that the value fits 32 bits.
        if (magnitude >= past)
            return std::nullopt;
        std::uint32_t pattern = std::uint32_t(magnitude);
        if (negative)
            pattern = 0u - pattern;
        return int(std::int32_t(pattern));
    }

    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int(value);
}
