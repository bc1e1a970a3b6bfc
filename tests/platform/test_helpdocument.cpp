#include "BatchReport.h"
#include "DryRun.h"
#include "HelpWindow.h"
#include "Maker.h"
#include "RenameHistory.h"
#include "WildcardPattern.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

QStringList matches(const QRegularExpression& pattern, const QString& text)
{
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

// The help document as the program holds it, read the way the help window reads it: its links
// and anchors, its contents list, its sizes, and what it quotes of the program.
class TestHelpDocument : public QObject
{
    Q_OBJECT

    QString text_;           // the document's source
    QTextDocument document_; // as Qt's rich text reads it

    // a.txt and b.txt in `dir` renamed to 1.txt and 2.txt, the batch kept in `history`.
    static void RenameAAndB(const QTemporaryDir& dir, RenameHistory& history)
    {
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto run = std::make_unique<RenameRun>(folder);
        const QList<RenameResult> done = run->run(PlanRename(folder, {"a.txt", "b.txt"}, {}, {}, 1).pairs);
        history.remember(std::move(run), done);
    }

    QStringList hrefs() const
    {
        QStringList found;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString href = it.fragment().charFormat().anchorHref();
                if (!href.isEmpty() && !found.contains(href))
                    found << href;
            }
        }
        return found;
    }

    QStringList anchorNames(const QTextBlock& block) const
    {
        QStringList names;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            names << it.fragment().charFormat().anchorNames();
        return names;
    }

private slots:
    void initTestCase()
    {
        QFile file(HelpWindow::documentPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        text_ = utf8(bytes);
        QVERIFY2(!utf8.hasError(), "the help is not valid UTF-8");
        QVERIFY(text_.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        document_.setHtml(text_);
    }

    void titleIsTheWindows()
    {
        QCOMPARE(document_.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Квилтон: справка"));
    }

    // Each "#name" link has an anchor that Qt's rich text knows, so the window can move there; in
    // the source each name is the id of exactly one element, so a web browser finds it too.
    void everyInternalLinkHasItsAnchor()
    {
        QSet<QString> known;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            for (const QString& name : anchorNames(block))
                known.insert(name);

        const QStringList ids = matches(QRegularExpression(QStringLiteral(R"re(\sid="([^"]*)")re")), text_);
        const QStringList internal =
            matches(QRegularExpression(QStringLiteral(R"re(\shref="#([^"]*)")re")), text_);
        QVERIFY(internal.size() > 10);
        for (const QString& name : internal) {
            QVERIFY2(known.contains(name), qPrintable(name));
            QCOMPARE(ids.count(name), 1);
        }
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    }

    // The contents list names every section, in the order they come.
    void contentsListEverySectionInOrder()
    {
        QStringList sections;
        int untitled = 0;
        QTextList* contents = nullptr;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            if (!contents && block.textList())
                contents = block.textList();
            if (block.blockFormat().headingLevel() != 2)
                continue;
            const QStringList names = anchorNames(block);
            if (names.isEmpty())
                ++untitled;
            else
                sections << names.first();
        }
        QCOMPARE(untitled, 1); // the contents' own heading
        QVERIFY(contents);
        QStringList listed;
        for (int i = 0; i < contents->count(); ++i) {
            const QTextBlock item = contents->item(i);
            QCOMPARE(item.begin().fragment().charFormat().anchorHref().left(1), QStringLiteral("#"));
            listed << item.begin().fragment().charFormat().anchorHref().mid(1);
        }
        QCOMPARE(listed, sections);
    }

    // Outside addresses are for the shell's browser or mail program.
    void outsideLinksAreWebOrMail()
    {
        for (const QString& href : hrefs()) {
            if (href.startsWith(QLatin1Char('#')))
                continue;
            QVERIFY2(href.startsWith(QStringLiteral("https://")) ||
                         href.startsWith(QStringLiteral("http://")) ||
                         href.startsWith(QStringLiteral("mailto:")),
                     qPrintable(href));
        }
    }

    void mailGoesToTheMaker() { QVERIFY(hrefs().contains(QStringLiteral("mailto:") + Maker::email())); }

    // No size is fixed in pixels or points: the text follows the window's font and the screen's
    // scale; headings are sized relative to it.
    void noFixedFontSizes()
    {
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY2(!format.hasProperty(QTextFormat::FontPixelSize), qPrintable(it.fragment().text()));
                QVERIFY2(!format.hasProperty(QTextFormat::FontPointSize), qPrintable(it.fragment().text()));
            }
        }
        static const QRegularExpression fixed(QStringLiteral(R"(font-size\s*:\s*[\d.]+\s*(px|pt))"),
                                              QRegularExpression::CaseInsensitiveOption);
        QVERIFY(!fixed.match(text_).hasMatch());
    }

    // The mask table's examples hold for the file list's own matching.
    void maskExamplesHold_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        const auto row = [](const char16_t* pattern, const char16_t* name, bool found) {
            QTest::addRow("%s %s %s", qPrintable(QString::fromUtf16(pattern)), found ? "finds" : "skips",
                          qPrintable(QString::fromUtf16(name)))
                << QString::fromUtf16(pattern) << QString::fromUtf16(name) << found;
        };
        row(u"*", u"README", true);
        row(u"*.*", u"README", true);
        row(u"*.*", u"a.b.c", true);
        row(u"*.jpg", u"a.jpg", true);
        row(u"*.jpg", u"B.JPG", true);
        row(u"*.jpg", u"МОРЕ.JPG", true);
        row(u"*.jpg", u"a.jpeg", false);
        row(u"отпуск.*", u"отпуск.jpg", true);
        row(u"отпуск.*", u"отпуск", true);
        row(u"*.", u"заметки", true);
        row(u"*.", u"a.txt", false);
        row(u"a?c.txt", u"abc.txt", true);
        row(u"a?c.txt", u"ac.txt", false);
        row(u"a?c.txt", u"abbc.txt", false);
        row(u"IMG_??.jpg", u"IMG_12.jpg", true);
        row(u"IMG_??.jpg", u"IMG_1.jpg", true);
        row(u"IMG_??.jpg", u"IMG_.jpg", true);
        row(u"IMG_??.jpg", u"IMG_123.jpg", false);
        row(u" *.png", u"a.png", false);
        row(u" *.png", u" a.png", true);
    }
    void maskExamplesHold()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(WildcardPattern(pattern).matches(name), found);
    }

    // The message shown in the help is the one the program gives for that batch, word for word.
    void failureMessageIsTheProgramsOwn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name :
             {QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"), QStringLiteral("фото1.jpg")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const RenamePlan plan = PlanRename(QFile::encodeName(dir.path()), {"IMG_1.jpg", "IMG_2.jpg"},
                                           QStringLiteral("фото"), {}, 1);
        const QList<RenameResult> results = RenameRun(plan.folder).run(plan.pairs);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("фото2.jpg"))));
        const QString message = BatchFailureText(results);
        QVERIFY(!message.isEmpty());
        QVERIFY2(document_.toPlainText().contains(message), qPrintable(message));
    }

    // The chain of the a.txt, b.txt, z1.txt example, as the preview tells it before and the
    // message after, word for word.
    void chainExampleIsTheProgramsOwn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        for (const QString& name :
             {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("z1.txt")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const RenamePlan plan = PlanRename(folder, {"a.txt", "b.txt", "z1.txt"}, QStringLiteral("z"), {}, 1);
        const QList<RenameResult> predicted = DryRunner().run(plan);
        const QString line = PredictedFailureReason(predicted, 0);
        QVERIFY2(document_.toPlainText().contains(line), qPrintable(line));
        const QString message = BatchFailureText(RenameRun(plan.folder).run(plan.pairs));
        QVERIFY(!message.isEmpty());
        QVERIFY2(document_.toPlainText().contains(message), qPrintable(message));
    }

    // The undo example: a.txt is back in the folder when its batch is taken back.
    void undoMessageIsTheProgramsOwn()
    {
        QTemporaryDir dir;
        RenameHistory history;
        RenameAAndB(dir, history);
        if (QTest::currentTestFailed())
            return;
        QFile again(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(again.open(QIODevice::WriteOnly));
        const QString message = UndoFailureText(history.undoLast());
        QVERIFY(!message.isEmpty());
        QVERIFY2(document_.toPlainText().contains(message), qPrintable(message));
    }

    // The second undo example: another file saved at 2.txt stays there.
    void undoOtherFileMessageIsTheProgramsOwn()
    {
        QTemporaryDir dir;
        RenameHistory history;
        RenameAAndB(dir, history);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("2.txt"))));
        QFile other(dir.filePath(QStringLiteral("2.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(other.write("another picture") > 0);
        other.close();
        const QString message = UndoFailureText(history.undoLast());
        QVERIFY(message.contains(QStringLiteral("на этом месте уже другой файл")));
        QVERIFY2(document_.toPlainText().contains(message), qPrintable(message));
    }
};

QTEST_MAIN(TestHelpDocument)
#include "test_helpdocument.moc"
