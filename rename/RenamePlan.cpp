#include "RenamePlan.h"

#include "ExtractExtension.h"
#include "NewName.h"

#include <QFile>

RenamePlan PlanRename(const QByteArray& folder, const QList<QByteArray>& names, const QString& prefix,
                      const QString& suffix, int digitCount)
{
    const QByteArray prefixBytes = QFile::encodeName(prefix);
    const QByteArray suffixBytes = QFile::encodeName(suffix);
    RenamePlan plan{folder, {}};
    plan.pairs.reserve(names.size());
    NumberBuffer numberBuffer;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& oldName = names[i];
        // No padded number at all when the count alone is longer than a name can be.
        const std::optional<QByteArrayView> number = PaddedNumber(i + 1, digitCount, numberBuffer);
        plan.pairs.append({oldName, number
                                        ? NewName(prefixBytes, *number, suffixBytes, ExtensionView(oldName))
                                        : QByteArray()});
    }
    return plan;
}
