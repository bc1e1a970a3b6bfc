/*
 * Builds the key in one pass, writing the count of digits before each number, so that a plain text
 * comparison puts a longer number after a shorter one.
 */
#include "NumberOrderKey.h"

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

void NumberOrderKey(QStringView text, QString& key)
{
    key.clear();
    const qsizetype length = text.size();
    qsizetype at = 0;
    while (at < length) {
        if (!isDigit(text[at])) {
            key += text[at++];
            continue;
        }
        // A run of zeros alone leaves no digits: "0" and "00" both become "000".
        while (at < length && text[at] == u'0')
            ++at;
        const qsizetype start = at;
        while (at < length && isDigit(text[at]))
            ++at;
        const qsizetype digits = at - start;
        key += QChar(char16_t(u'0' + (digits / 100) % 10));
        key += QChar(char16_t(u'0' + (digits / 10) % 10));
        key += QChar(char16_t(u'0' + digits % 10));
        key += text.mid(start, digits);
    }
}
