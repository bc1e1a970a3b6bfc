#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Longest extension that is kept, in characters.
inline constexpr int kMaxExtensionChars = 255;

// The text after the last "." of a file name, at most 255 characters; empty when the name holds
// no "." or ends with it. The byte form works on a name's exact bytes ("." never occurs inside a
// UTF-8 sequence) and cuts by characters, like the text form.
QString ExtractExtension(const QString& name);
QByteArray ExtractExtension(const QByteArray& name);

// The byte form as a view into `name`, for a batch that copies the extension only into the new
// name.
QByteArrayView ExtensionView(QByteArrayView name);
