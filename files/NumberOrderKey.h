#pragma once

#include <QString>
#include <QStringView>

// A text that sorts by the list's text order as `text` sorts with each run of ASCII digits taken
// as a number: every run becomes the count of its digits without leading zeros, in three digits,
// followed by those digits. "file9" gives "file0019", "file10" gives "file00210". A name holds at
// most 255 bytes, so three digits always hold the count. Texts that differ only in leading zeros
// give the same key. The key is written into `key`, which is reused from name to name.
void NumberOrderKey(QStringView text, QString& key);
