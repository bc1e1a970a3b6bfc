/*
 * Compares SpinValue with a step-by-step reading of the same text and returns the first
 * disagreement as a message. The reference strips the text from the front in a fixed order, so
 * each step can rely on the ones before it. A value that was read is then written out in both
 * bases and must survive the way back.
 */
#include "SpinValueCheck.h"

#include "FuzzInput.h"
#include "SpinValue.h"

#include <cstdint>

namespace {

int DigitValue(QChar c, bool hex)
{
    // Compares code units directly, so digits of other scripts give -1.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString Shown(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("no number");
}

} // namespace

std::optional<int> ReferenceSpinValue(const QString& text)
{
    QString rest = text;
    while (rest.startsWith(u' '))
        rest.remove(0, 1);
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest.remove(0, 1);
    bool hex = true;
    // The prefix follows the sign: "-$10" is -16, while "$-10" fails at the "-".
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        rest.remove(0, 1);
    else if (rest.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        rest.remove(0, 2);
    else
        hex = false;

    if (rest.isEmpty())
        return std::nullopt;
    for (QChar c : rest) {
        if (DigitValue(c, hex) < 0)
            return std::nullopt;
    }
    // Leaves one digit, so "000" is 0. Zeros must go before the length test, or "00000000001"
    // would be refused.
    while (rest.size() > 1 && rest.startsWith(u'0'))
        rest.remove(0, 1);
    // Ten decimal digits or eight hex digits hold every 32-bit value; more is too much.
    if (rest.size() > (hex ? 8 : 10))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (QChar c : rest)
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(DigitValue(c, hex));

    // Unsigned arithmetic wraps, so "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    if (hex) {
        // The 32-bit pattern, negated as a pattern.
        const std::uint32_t pattern =
            negative ? std::uint32_t(0) - std::uint32_t(magnitude) : std::uint32_t(magnitude);
        return int(std::int32_t(pattern));
    }
    // The sign is applied in 64 bits before the range test, so "-2147483648" passes and
    // "2147483648" does not.
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int(value);
}

QString CheckSpinValue(const QString& text)
{
    const std::optional<int> value = SpinValue(text);
    const std::optional<int> reference = ReferenceSpinValue(text);
    if (value != reference)
        return QStringLiteral("\"%1\" reads as %2, the reference says %3")
            .arg(text, Shown(value), Shown(reference));
    if (value) {
        const QString decimal = QString::number(*value);
        // Cast to unsigned so that a negative value shows its bit pattern: -1 becomes "$ffffffff".
        const QString hex = QStringLiteral("$") + QString::number(std::uint32_t(*value), 16);
        if (SpinValue(decimal) != value || SpinValue(hex) != value)
            return QStringLiteral("%1 does not read back from \"%2\" or \"%3\"")
                .arg(*value)
                .arg(decimal, hex);
    }
    return {};
}

QString CheckSpinValueInput(QByteArrayView data)
{
    FuzzInput input(data);
    const bool raw = input.takeByte() & 1;
    return CheckSpinValue(FuzzInput::text(input.takeRest(), raw));
}
