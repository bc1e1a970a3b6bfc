#include "ExtractExtension.h"

namespace {

// Length in bytes of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not
// one. A byte that starts no valid sequence is shown as one replacement character, so it counts
// as one character of its own.
qsizetype Utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString ExtractExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // Count code points, so that a character outside the BMP is never split in half.
    qsizetype end = dot + 1;
    for (int chars = 0; end < name.size() && chars < kMaxExtensionChars; ++chars) {
        const bool pair =
            name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return name.mid(dot + 1, end - dot - 1);
}

QByteArrayView ExtensionView(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return {};
    qsizetype end = dot + 1;
    for (int chars = 0; end < name.size() && chars < kMaxExtensionChars; ++chars) {
        const qsizetype length = Utf8SequenceLength(name, end);
        end += length > 0 ? length : 1;
    }
    return name.sliced(dot + 1, end - dot - 1);
}

QByteArray ExtractExtension(const QByteArray& name)
{
    return ExtensionView(name).toByteArray();
}
