/*
 * Works out new names for a batch from a prefix, a padded number, a suffix and the old extension,
 * without touching a file. The list overload forwards to the callback one, whose loop builds the
 * pairs. The single-name path goes through a helper with the same steps, so a change to how names
 * are composed has to be made in both.
 */
#include "RenamePlan.h"

#include "ExtractExtension.h"
#include "NameBlocks.h"
#include "NewName.h"

#include <QFile>

namespace {

QByteArray Planned(const QByteArray& oldName, qsizetype index, QByteArrayView prefix, QByteArrayView suffix,
                   int digitCount, Numbering numbering, NumberBuffer& numberBuffer)
{
    // No padded number at all when the count alone is longer than a name can be.
    const std::optional<QByteArrayView> number = PaddedNumber(numbering.at(index), digitCount, numberBuffer);
    return number ? NewName(prefix, *number, suffix, ExtensionView(oldName)) : QByteArray();
}

} // namespace

RenamePlan PlanRename(const QByteArray& folder, const QList<QByteArray>& names, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering)
{
    // The spelled-out return type matters: without it the lambda would return a copy, and the
    // reference passed on would dangle.
    return PlanRename(
        folder, names.size(), [&names](qsizetype i) -> const QByteArray& { return names[i]; }, prefix, suffix,
        digitCount, numbering);
}

RenamePlan PlanRename(const QByteArray& folder, qsizetype count,
                      const std::function<const QByteArray&(qsizetype)>& nameAt, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering)
{
    const QByteArray prefixBytes = QFile::encodeName(prefix);
    const QByteArray suffixBytes = QFile::encodeName(suffix);
    RenamePlan plan{folder, {}};
    plan.pairs.reserve(count);
    NumberBuffer numberBuffer;
    // The new names share blocks, as the list's names do: a large batch holds one for every file
    // from its plan to its undo.
    NameBlocks blocks;
    QByteArray room;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray& name = nameAt(i);
        const std::optional<QByteArrayView> number = PaddedNumber(numbering.at(i), digitCount, numberBuffer);
        // A pair is appended even without a number, so pair i stays file i. With first 5, step 2
        // and three digits, index 3 gives 11, padded to "011".
        plan.pairs.append(
            {name, number ? blocks.add(NewName(room, prefixBytes, *number, suffixBytes, ExtensionView(name)))
                          : QByteArray()});
    }
    return plan;
}

QByteArray PlannedNewName(const QByteArray& oldName, qsizetype index, const QString& prefix,
                          const QString& suffix, int digitCount, Numbering numbering)
{
    NumberBuffer numberBuffer;
    // Both encoded temporaries live until the call returns, so the views into them stay valid.
    return Planned(oldName, index, QFile::encodeName(prefix), QFile::encodeName(suffix), digitCount,
                   numbering, numberBuffer);
}
