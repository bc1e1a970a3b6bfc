#include "NewName.h"

#include <algorithm>
#include <charconv>
#include <iterator>

std::optional<QByteArrayView> PaddedNumber(qint64 number, int digitCount, NumberBuffer& buffer)
{
    // Digits hold no "/", so a padded number longer than a name can be is one path component
    // that no file system accepts: refuse it before building it.
    if (digitCount > kMaxNameBytes)
        return std::nullopt;
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    const int length = int(written.ptr - digits);
    const int zeros = digitCount > length ? digitCount - length : 0; // no overflow for INT_MIN
    std::fill_n(buffer.begin(), zeros, '0');
    std::copy_n(digits, length, buffer.begin() + zeros);
    return QByteArrayView(buffer.data(), zeros + length);
}

std::optional<QByteArray> PaddedNumber(qint64 number, int digitCount)
{
    NumberBuffer buffer;
    const std::optional<QByteArrayView> text = PaddedNumber(number, digitCount, buffer);
    if (!text)
        return std::nullopt;
    return text->toByteArray();
}

QByteArray WithoutTrailingDotsAndSpaces(QByteArray name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' '))
        --end;
    name.truncate(end);
    return name;
}

QByteArray NewName(QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                   QByteArrayView extension)
{
    // One allocation of the final size: a batch makes one of these per file.
    QByteArray name(prefix.size() + number.size() + suffix.size() + 1 + extension.size(), Qt::Uninitialized);
    char* out = name.data();
    const auto put = [&out](QByteArrayView piece) {
        out = std::copy(piece.begin(), piece.end(), out);
    };
    put(prefix);
    put(number);
    put(suffix);
    *out++ = '.';
    put(extension);
    return WithoutTrailingDotsAndSpaces(std::move(name));
}
