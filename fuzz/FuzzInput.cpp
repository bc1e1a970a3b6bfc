/*
 * Works through a byte view from the front: each take moves data_ past what it used, so the order
 * of calls decides what a piece holds.
 */
#include "FuzzInput.h"

std::uint8_t FuzzInput::takeByte()
{
    if (data_.isEmpty())
        return 0;
    const auto byte = static_cast<std::uint8_t>(data_.front());
    data_ = data_.sliced(1);
    return byte;
}

std::int32_t FuzzInput::takeInt()
{
    std::uint32_t value = 0;
    // Runs four times even when the bytes run out, so a lone 01 gives 0x01000000.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | takeByte();
    return static_cast<std::int32_t>(value);
}

QByteArray FuzzInput::takeBytes(qsizetype count)
{
    const QByteArray bytes = data_.first(qMin(count, data_.size())).toByteArray();
    data_ = data_.sliced(bytes.size());
    return bytes;
}

QByteArray FuzzInput::takePiece()
{
    const qsizetype nul = data_.indexOf('\0');
    const QByteArray piece = data_.first(nul < 0 ? data_.size() : nul).toByteArray();
    // Two NULs in a row give an empty piece.
    data_ = nul < 0 ? QByteArrayView() : data_.sliced(nul + 1);
    return piece;
}

QByteArray FuzzInput::takeRest()
{
    const QByteArray rest = data_.toByteArray();
    data_ = {};
    return rest;
}

QString FuzzInput::text(const QByteArray& bytes, bool raw)
{
    if (!raw)
        return QString::fromUtf8(bytes);
    QString units;
    // Low byte first; an odd last byte is dropped, so 41 00 42 gives just "A".
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        units += QChar(
            char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}
