#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

// A file name's bytes seen as text, for comparing names in any case.

inline bool IsAscii(QByteArrayView name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The name as text, or nothing when its bytes are not UTF-8: such names are compared only as
// bytes.
inline std::optional<QString> DecodedName(QByteArrayView name)
{
    // A byte order mark at the start is part of the name, not a mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
