#include "BatchReport.h"
#include "DryRun.h"
#include "ListedBatch.h"
#include "NameText.h"
#include "NewNamesModel.h"
#include "RenameRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool Touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

QList<FileName> Listed(const QByteArrayList& names)
{
    QList<FileName> listed;
    for (const QByteArray& name : names)
        listed.append(FileName(name));
    return listed;
}

// Each row as "old → new" and, for a file that will not be renamed, ": reason".
QStringList RowsOf(const NewNamesModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QString text = model.index(row, NewNamesModel::OldNameColumn).data().toString() +
                       QStringLiteral(" → ") +
                       model.index(row, NewNamesModel::NewNameColumn).data().toString();
        const QString reason = model.index(row, NewNamesModel::ReasonColumn).data().toString();
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        rows << text;
    }
    return rows;
}

// The rows of the preview's dry run of `names` in `folder`, made as its parts come.
NewNamesModel::Rows PreviewRows(const QByteArray& folder, const QList<FileName>& names,
                                const NewNamesModel::NameParts& parts, qsizetype* renamed = nullptr)
{
    NewNamesModel::RowsMaker maker(names, parts);
    DryRunner runner;
    const bool whole = runner.run(
        folder, names, parts.prefix, parts.suffix, parts.digitCount, parts.numbering,
        [&maker](qsizetype first, QList<RenameResult>&& results) { maker.add(first, std::move(results)); });
    if (!whole)
        qWarning("the dry run was stopped");
    if (renamed)
        *renamed = maker.renamed();
    return maker.take();
}

// The rows as the whole run's results give them, every result kept: the reasons by the batch's
// own holders.
QStringList WholeRows(const QList<RenameResult>& results)
{
    QStringList rows;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const RenameResult& r = results[i];
        QString text = NameText(r.oldName) + QStringLiteral(" → ") + NameText(r.newName);
        if (!r.renamed)
            text += QStringLiteral(": ") + PredictedFailureReason(results, i);
        rows << text;
    }
    return rows;
}

} // namespace

// The preview's rows keep no new names: each is made from its file's name and place when a view
// asks for it. They must be the names the batch gives, and the reasons those of the run kept whole,
// also where a file's name is held by a file of another part of the run.
class TestNewNamesModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsAgreeWithTheBatch_data()
    {
        QTest::addColumn<QByteArrayList>("names");  // in list order
        QTest::addColumn<QByteArrayList>("others"); // files and folders ("x/") not listed
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("digits");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QStringList>("among"); // rows that must be among them
        const QByteArrayList mixed{"a.txt", "b.tar.gz", "c", "d.JPG", "e.", "фото.jpg", ".hidden"};
        QTest::newRow("a prefix and digits; each file keeps its extension")
            << mixed << QByteArrayList() << "p"
            << "" << 3 << qint64(1) << qint64(1)
            << QStringList{"b.tar.gz → p002.gz", "c → p003", "e. → p005", ".hidden → p007.hidden"};
        QTest::newRow("a suffix, numbers from 10 by 5")
            << mixed << QByteArrayList() << ""
            << "_s" << 0 << qint64(10) << qint64(5) << QStringList{"a.txt → 10_s.txt", "b.tar.gz → 15_s.gz"};
        QTest::newRow("Cyrillic parts, a large first number")
            << mixed << QByteArrayList() << "Отпуск "
            << " копия" << 6 << qint64(1000000000) << qint64(1000000)
            << QStringList{"b.tar.gz → Отпуск 1001000000 копия.gz"};
        QTest::newRow("a \"/\" in the prefix leads into a folder, where a name is taken")
            << QByteArrayList{"a.txt", "b.txt", "c.txt"} << QByteArrayList{"sub/", "sub/2.txt"} << "sub/"
            << "" << 0 << qint64(1) << qint64(1)
            << QStringList{"a.txt → sub/1.txt", "b.txt → sub/2.txt: имя уже занято"};
        QTest::newRow("a \"/\" into a folder that is not there")
            << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList() << "none/"
            << "" << 0 << qint64(1) << qint64(1) << QStringList();
        QTest::newRow("more digits than a name holds: no new names")
            << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList() << ""
            << "" << 300 << qint64(1) << qint64(1) << QStringList();
        QTest::newRow("files named as they will be, and one whose name is taken by a file not listed")
            << QByteArrayList{"1.txt", "2.txt", "b.txt", "c.txt"} << QByteArrayList{"4.txt"} << ""
            << "" << 0 << qint64(1) << qint64(1)
            << QStringList{"1.txt → 1.txt", "c.txt → 4.txt: имя уже занято"};

        // More files than one part of the run: a file whose new name a file of a later part holds
        // until that one moves away, and one whose name a file of the same part holds.
        QByteArrayList many;
        for (int i = 0; i < 3 * int(DryRunner::kPartFiles) + 7; ++i)
            many.append("f" + QByteArray::number(i).rightJustified(5, '0') + ".txt");
        many[100] = "x.txt";     // becomes 101.txt, held by
        many[1300] = "101.txt";  // the file at 1300 of another part, which becomes 1301.txt
        many[600] = "y.txt";     // becomes 601.txt, held by
        many[700] = "601.txt";   // the file at 700 of the same part
        many[1500] = "1500.txt"; // becomes 1501.txt, held by a file that stays (not listed)
        QTest::newRow("files of several parts, names held across them")
            << many << QByteArrayList{"1501.txt"} << ""
            << "" << 0 << qint64(1) << qint64(1)
            << QStringList{"x.txt → 101.txt: имя занято файлом «101.txt», который станет «1301.txt»",
                           "y.txt → 601.txt: имя занято файлом «601.txt», который станет «701.txt»",
                           "1500.txt → 1501.txt: имя уже занято", "101.txt → 1301.txt"};
        QTest::newRow("files of several parts, with a prefix and a step")
            << many << QByteArrayList() << "n"
            << "" << 4 << qint64(7) << qint64(3)
            << QStringList{"f00000.txt → n0007.txt", "f01537.txt → n4618.txt"};
    }

    void rowsAgreeWithTheBatch()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(QByteArrayList, others);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(int, digits);
        QFETCH(qint64, first);
        QFETCH(qint64, step);
        QFETCH(QStringList, among);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        for (const QByteArray& other : std::as_const(others)) {
            if (other.endsWith('/'))
                QVERIFY(root.mkpath(QFile::decodeName(other)));
            else
                QVERIFY(Touch(root.filePath(QFile::decodeName(other))));
        }
        for (const QByteArray& name : std::as_const(names))
            QVERIFY(Touch(root.filePath(QFile::decodeName(name))));
        const QByteArray folder = QFile::encodeName(dir.path());
        const QList<FileName> listed = Listed(names);
        const NewNamesModel::NameParts parts{prefix, suffix, digits, {first, step}};

        NewNamesModel model;
        qsizetype renamed = 0;
        model.setPrediction(PreviewRows(folder, listed, parts, &renamed));
        const QStringList rows = RowsOf(model);
        QCOMPARE(rows.size(), names.size());
        for (const QString& row : std::as_const(among))
            QVERIFY2(rows.contains(row), qPrintable(row));

        // The run kept whole gives the same rows.
        const RenamePlan plan = PlanNames({folder, listed}, prefix, suffix, digits, {first, step});
        const QList<RenameResult> predicted = DryRunner().run(plan);
        QCOMPARE(rows, WholeRows(predicted));

        // The batch renames the files the rows say it will, to the names they show.
        const QList<RenameResult> results = RenameRun(folder).run(plan.pairs);
        QCOMPARE(results.size(), names.size());
        qsizetype batchRenamed = 0;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QString shown = model.index(int(i), NewNamesModel::NewNameColumn).data().toString();
            const bool refused =
                !model.index(int(i), NewNamesModel::ReasonColumn).data().toString().isEmpty();
            QCOMPARE(shown, NameText(results[i].newName));
            QCOMPARE(refused, !results[i].renamed);
            batchRenamed += results[i].renamed ? 1 : 0;
        }
        QCOMPARE(renamed, batchRenamed);
    }

    // The rows hold the list's names as they were: a list that changes them afterwards leaves the
    // rows, and the new names made from them, as they were shown.
    void rowsAfterTheListChangedUnderThem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"a.txt", "b.jpg"})
            QVERIFY(Touch(QDir(dir.path()).filePath(QLatin1String(name))));
        const QByteArray folder = QFile::encodeName(dir.path());
        QList<FileName> list = Listed({"a.txt", "b.jpg"});
        const QList<FileName> shown = list;
        NewNamesModel model;
        model.setPrediction(PreviewRows(folder, list, {QStringLiteral("n"), QString(), 2, {}}));
        const QStringList rows{"a.txt → n01.txt", "b.jpg → n02.jpg"};
        QCOMPARE(RowsOf(model), rows);
        QVERIFY(model.showsFiles(list));

        list[0] = FileName("c.png");
        list.prepend(FileName("0.txt"));
        QCOMPARE(RowsOf(model), rows);
        QVERIFY(!model.showsFiles(list));
        QVERIFY(model.showsFiles(shown));
        // The same names read anew are the same files.
        QVERIFY(model.showsFiles(Listed({"a.txt", "b.jpg"})));

        list.clear();
        QCOMPARE(RowsOf(model), rows);
        model.setPrediction({});
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNewNamesModel)
#include "test_newnamesmodel.moc"
