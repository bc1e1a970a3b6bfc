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

namespace {

// The pieces of a new name written one after the other from `out`, which has room for them all;
// gives the end of what is written.
char* PutNewName(char* out, QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                 QByteArrayView extension)
{
    const auto put = [&out](QByteArrayView piece) {
        out = std::copy(piece.begin(), piece.end(), out);
    };
    put(prefix);
    put(number);
    put(suffix);
    *out++ = '.';
    put(extension);
    return out;
}

qsizetype NewNameSize(QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                      QByteArrayView extension)
{
    return prefix.size() + number.size() + suffix.size() + 1 + extension.size();
}

} // namespace

QByteArray NewName(QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                   QByteArrayView extension)
{
    // One allocation of the final size: a batch makes one of these per file.
    QByteArray name(NewNameSize(prefix, number, suffix, extension), Qt::Uninitialized);
    PutNewName(name.data(), prefix, number, suffix, extension);
    return WithoutTrailingDotsAndSpaces(std::move(name));
}

QByteArrayView NewName(QByteArray& room, QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                       QByteArrayView extension)
{
    const qsizetype size = NewNameSize(prefix, number, suffix, extension);
    if (room.size() < size)
        room.resize(size);
    const char* const first = room.data();
    const char* end = PutNewName(room.data(), prefix, number, suffix, extension);
    while (end > first && (end[-1] == '.' || end[-1] == ' '))
        --end;
    return QByteArrayView(first, end - first);
}
