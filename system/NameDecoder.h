#pragma once

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>

// The one way from a file name's bytes to its text. Names are UTF-8 by convention only: bytes that
// are not UTF-8 show as U+FFFD (and the file is still renamed by its bytes). A byte order mark at
// the start of a name is a character of the name like any other, and stays.
//
// Decodes names one after the other into one buffer, as a folder is read: the common kinds of
// character, of one to three bytes, are decoded here; a name holding anything else (a character
// beyond the basic plane, bytes that are no UTF-8) goes to Qt's decoder whole.
class NameDecoder
{
public:
    // The text of `name`; the view stays valid until the next name is decoded.
    QStringView decode(QByteArrayView name)
    {
        const qsizetype length = name.size();
        text_.resize(length + 1);
        const auto* bytes = reinterpret_cast<const uchar*>(name.data());
        char16_t* const out = text_.data();
        qsizetype units = 0;
        qsizetype at = 0;
        invalid_ = false;
        while (at < length) {
            const uchar lead = bytes[at];
            if (lead < 0x80) {
                out[units++] = lead;
                at += 1;
            } else if (lead >= 0xc2 && lead <= 0xdf && at + 1 < length && isContinuation(bytes[at + 1])) {
                out[units++] = char16_t(((lead & 0x1f) << 6) | (bytes[at + 1] & 0x3f));
                at += 2;
            } else if (lead >= 0xe0 && lead <= 0xef && at + 2 < length && isContinuation(bytes[at + 1]) &&
                       isContinuation(bytes[at + 2]) &&
                       // neither a longer form of a shorter character nor a surrogate
                       !(lead == 0xe0 && bytes[at + 1] < 0xa0) && !(lead == 0xed && bytes[at + 1] > 0x9f)) {
                out[units++] =
                    char16_t(((lead & 0x0f) << 12) | ((bytes[at + 1] & 0x3f) << 6) | (bytes[at + 2] & 0x3f));
                at += 3;
            } else {
                return decodeWhole(name);
            }
        }
        return QStringView(text_.data(), units);
    }

    // Whether the name decoded last held bytes that are not UTF-8.
    bool lastWasInvalid() const { return invalid_; }

private:
    static bool isContinuation(uchar byte) { return (byte & 0xc0) == 0x80; }

    QStringView decodeWhole(QByteArrayView name)
    {
        // Each name on its own: an error in one must not count against the next.
        decoder_.resetState();
        text_.resize(decoder_.requiredSpace(name.size()));
        QChar* const begin = reinterpret_cast<QChar*>(text_.data());
        const qsizetype units = decoder_.appendToBuffer(begin, name) - begin;
        invalid_ = decoder_.hasError();
        return QStringView(text_.data(), units);
    }

    // Stateless, so that a name cut in the middle of a character cannot spill into the next one;
    // told to keep a leading byte order mark, which Qt's decoder would otherwise drop.
    QStringDecoder decoder_{QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    QVarLengthArray<char16_t, 512> text_;
    bool invalid_ = false;
};
