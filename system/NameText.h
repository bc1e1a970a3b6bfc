#pragma once

#include "NameDecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// A file name's bytes seen as text, and text made a name's bytes: everything that shows a name,
// matches it or compares it in any case goes through these, so that all of them see the same
// characters (see NameDecoder).

inline bool IsAscii(QByteArrayView name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The name as text for showing; bytes that are not UTF-8 show as U+FFFD.
inline QString NameText(QByteArrayView name)
{
    NameDecoder decoder;
    return decoder.decode(name).toString();
}

// The name as text, or nothing when its bytes are not UTF-8: such names are compared only as
// bytes.
inline std::optional<QString> DecodedName(QByteArrayView name)
{
    NameDecoder decoder;
    const QStringView text = decoder.decode(name);
    if (decoder.lastWasInvalid())
        return std::nullopt;
    return text.toString();
}

// The file system's bytes for a text the user typed.
inline QByteArray NameBytes(QStringView text)
{
    return text.toUtf8();
}
