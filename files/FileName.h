#pragma once

#include "NameDecoder.h"
#include "NameText.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <utility>

// One listed file: its name exactly as the file system has it. Its text is decoded from the bytes
// when asked rather than kept beside them: a list of 100,000 names held a second, UTF-16 copy of
// each (some 64 bytes a name with its block), which only the few rows on the screen and the mask's
// and the order's comparisons ever read, and those decode as they go.
class FileName
{
public:
    FileName() = default;
    explicit FileName(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // The exact name on disk, used for renaming.
    const QByteArray& bytes() const { return bytes_; }
    // Decoded, for showing and matching; bytes that are not UTF-8 show as U+FFFD (NameText).
    QString text() const { return NameText(bytes_); }
    // The same without a string of its own: valid until `decoder` decodes the next name.
    QStringView text(NameDecoder& decoder) const { return decoder.decode(bytes_); }

    friend bool operator==(const FileName& a, const FileName& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const FileName& a, const FileName& b) { return a.bytes_ != b.bytes_; }

private:
    QByteArray bytes_;
};

// A name may be moved in memory as it is, so a list of names grows without moving each.
Q_DECLARE_TYPEINFO(FileName, Q_RELOCATABLE_TYPE);
