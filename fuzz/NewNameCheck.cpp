/*
 * Tests the new-name builder against results worked out a second, plainer way, and returns the
 * first difference as text. The fuzzer's entry cuts its bytes into five values for CheckNewName,
 * which checks the padded number, then the extension, then the name joined from both. The last
 * stage builds on the earlier ones: it needs a number that exists and uses the extension already
 * checked.
 */
#include "NewNameCheck.h"

#include "ExtractExtension.h"
#include "FuzzInput.h"
#include "NewName.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

QString Shown(QByteArrayView bytes)
{
    // Percent-encoding leaves only ASCII, so reading it as Latin-1 loses nothing and odd bytes
    // stay readable in the message.
    return QString::fromLatin1(bytes.toByteArray().toPercentEncoding(" ./-_"));
}

bool IsUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a state kept for the next
    // call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() is lazy: the conversion to QString does the work, so hasError() tells something
    // only after this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Characters the way the cut counts them: each well-formed UTF-8 sequence is one, and so is each
// byte that starts none.
qsizetype CharacterCount(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++count) {
        qsizetype length = 1;
        // Longest first. Four ASCII bytes are valid UTF-8 too, so the slice must also decode to a
        // single code point.
        for (qsizetype candidate = 4; candidate >= 2; --candidate) {
            if (i + candidate <= bytes.size() && IsUtf8(bytes.sliced(i, candidate)) &&
                QString::fromUtf8(bytes.sliced(i, candidate)).toUcs4().size() == 1) {
                length = candidate;
                break;
            }
        }
        i += length;
    }
    return count;
}

QByteArray TrimmedReference(QByteArray name)
{
    while (!name.isEmpty() && (name.endsWith('.') || name.endsWith(' ')))
        name.chop(1);
    return name;
}

} // namespace

QString CheckNewName(const QByteArray& prefix, const QByteArray& suffix, const QByteArray& oldName,
                     qint64 number, int digitCount)
{
    // The number, padded.
    const std::optional<QByteArray> padded = PaddedNumber(number, digitCount);
    if (digitCount > kMaxNameBytes) {
        if (padded)
            return QStringLiteral("a count of %1 still gives a number").arg(digitCount);
    } else {
        // The count may be zero or negative, and then the digits stand alone; 7 padded to 3 gives
        // "007".
        const QByteArray digits = QByteArray::number(number);
        const QByteArray expected =
            digitCount > digits.size() ? QByteArray(digitCount - digits.size(), '0') + digits : digits;
        if (padded != expected)
            return QStringLiteral("%1 padded to %2 gives \"%3\"")
                .arg(number)
                .arg(digitCount)
                .arg(Shown(padded.value_or("(none)")));
    }

    // The extension.
    const QByteArray extension = ExtractExtension(oldName);
    if (ExtensionView(oldName) != extension)
        return QStringLiteral("the two byte forms of the extension differ for %1").arg(Shown(oldName));
    const qsizetype dot = oldName.lastIndexOf('.');
    const QByteArray afterDot = dot < 0 ? QByteArray() : oldName.mid(dot + 1);
    if (!afterDot.startsWith(extension) || extension.contains('.'))
        return QStringLiteral("\"%1\" is not the start of what follows the last dot of %2")
            .arg(Shown(extension), Shown(oldName));
    if (CharacterCount(extension) > kMaxExtensionChars)
        return QStringLiteral("the extension of %1 is longer than %2 characters")
            .arg(Shown(oldName))
            .arg(kMaxExtensionChars);
    // An extension cut too early would still pass as a start of the text, so a text within the
    // limit must come back whole.
    if (CharacterCount(afterDot) <= kMaxExtensionChars && extension != afterDot)
        return QStringLiteral("the short extension of %1 was cut").arg(Shown(oldName));
    // Only if the text was valid before the cut can a broken character be blamed on the cut.
    if (IsUtf8(afterDot)) {
        if (!IsUtf8(extension))
            return QStringLiteral("the cut split a character of %1").arg(Shown(oldName));
        if (ExtractExtension(QString::fromUtf8(oldName)) != QString::fromUtf8(extension))
            return QStringLiteral("the text form of the extension differs for %1").arg(Shown(oldName));
    }

    // The new name.
    if (!padded)
        return {};
    const QByteArray name = NewName(prefix, *padded, suffix, extension);
    // The dot is joined even to an empty extension; trimming takes it off again, so "a", "1" and
    // two empty pieces give "a1".
    const QByteArray joined = prefix + *padded + suffix + '.' + extension;
    if (name != TrimmedReference(joined))
        return QStringLiteral("new name \"%1\" instead of \"%2\"")
            .arg(Shown(name), Shown(TrimmedReference(joined)));
    if (name.endsWith('.') || name.endsWith(' ') || name.size() > joined.size())
        return QStringLiteral("new name \"%1\" ends badly or grew").arg(Shown(name));
    if (WithoutTrailingDotsAndSpaces(name) != name)
        return QStringLiteral("trimming \"%1\" twice changes it").arg(Shown(name));
    return {};
}

QString CheckNewNameInput(QByteArrayView data)
{
    FuzzInput input(data);
    // Each take is a statement of its own, as C++ does not fix the order in which function
    // arguments are evaluated.
    const int digitCount = input.takeInt();
    // Widened before adding, so 0xFFFFFFFF gives 4294967296 instead of wrapping to 0.
    const qint64 number = qint64(std::uint32_t(input.takeInt())) + 1;
    const QByteArray prefix = input.takePiece();
    const QByteArray suffix = input.takePiece();
    const QByteArray oldName = input.takePiece();
    return CheckNewName(prefix, suffix, oldName, number, digitCount);
}
