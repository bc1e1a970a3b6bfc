#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Cuts a fuzzer's bytes into the pieces a check needs; every input gives some pieces, so that no
// input is wasted.
class FuzzInput
{
public:
    explicit FuzzInput(QByteArrayView data) : data_(data) {}

    // The next byte, or 0 at the end.
    std::uint8_t takeByte();
    // The next four bytes as a number, first byte highest (zeros past the end).
    std::int32_t takeInt();
    // The next `count` bytes, or as many as are left.
    QByteArray takeBytes(qsizetype count);
    // The bytes up to the next NUL (or the end); the NUL is used up.
    QByteArray takePiece();
    // The rest, undivided.
    QByteArray takeRest();

    // Text from bytes: UTF-8 (invalid bytes become U+FFFD) or, when `raw` is set, UTF-16 code
    // units as they come, lone surrogates included.
    static QString text(const QByteArray& bytes, bool raw);

private:
    QByteArrayView data_;
};
