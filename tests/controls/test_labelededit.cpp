/*
 * Checks a line edit that brings its own label: where the label stands, how it follows the edit's
 * geometry, visibility, enabled state, parent and deletion, and how typed characters pass through
 * the OnKeyPress hook. The Fixture puts an edit in a window and records what the hook was shown;
 * tests that type call its activate() first, because typing needs keyboard focus. type() sends the
 * characters as key events, and verifyLabelPlaced() compares the label with the edit's current
 * position. Pasted and inserted text is expected to bypass the hook.
 */
#include "TLabeledEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

namespace {

const QString Caption = QStringLiteral("Добавить в начало:");

// Types each character as a key press carrying it (keyClicks takes Latin-1 only).
void type(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        const char16_t upper = ch.toUpper().unicode();
        // For ASCII letters, Qt's key code equals the upper-case character: 'a' becomes 0x41,
        // Qt::Key_A. A character outside ASCII, such as 'ж', goes as Key_unknown and is known by
        // the text it carries.
        const Qt::Key key = upper < 0x80 ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

// Where the label belongs for an edit at this geometry.
void verifyLabelPlaced(const TLabeledEdit* edit)
{
    const QRect label = edit->EditLabel()->geometry();
    QCOMPARE(label.left(), edit->x());
    // bottom() is the last row inside the rectangle, so 1 is added to get the row after it. With
    // the edit at y 32 and a spacing of 3, the label ends at row 28: 28 + 1 + 3 = 32.
    QCOMPARE(label.bottom() + 1 + TLabeledEdit::LabelSpacing, edit->y());
    QVERIFY(label.width() >= edit->EditLabel()->sizeHint().width());
    QCOMPARE(label.height(), edit->EditLabel()->sizeHint().height());
}

} // namespace

class TestLabeledEdit : public QObject
{
    Q_OBJECT
private:
    struct Fixture
    {
        // Declared before edit, whose initializer needs its address. The window owns the edit as
        // its child and deletes it.
        QWidget window;
        TLabeledEdit* edit = new TLabeledEdit(&window);
        QString seen;
        Fixture()
        {
            window.resize(419, 421);
            edit->setGeometry(224, 32, 169, 21);
            edit->EditLabel()->setText(Caption);
            // Swallows '+', turns '_' into '-', passes the rest; keeps what it was shown.
            edit->OnKeyPress = [this](QChar& key) {
                // Recorded before the changes below, so seen holds what was typed and not what
                // arrived: '_' is stored as '_' though the edit gets '-'.
                seen += key;
                if (key == u'+')
                    key = QChar();
                else if (key == u'_')
                    key = u'-';
            };
        }
        // Gives the edit keyboard focus, which takes an active window first. Both waits run the
        // event loop and end with false on a timeout, so callers must check the result.
        bool activate()
        {
            window.show();
            QApplication::setActiveWindow(&window);
            if (!QTest::qWaitForWindowActive(&window))
                return false;
            edit->setFocus();
            return QTest::qWaitFor([this] { return edit->hasFocus(); });
        }
    };

private slots:
    void labelIsASiblingAbove()
    {
        Fixture f;
        QLabel* label = f.edit->EditLabel();
        QVERIFY(label);
        // A child widget is clipped to its parent's rectangle, so a label above the edit has to be
        // a child of the edit's parent instead.
        QCOMPARE(label->parentWidget(), &f.window);
        QCOMPARE(label->text(), Caption);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 11);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(label->isVisible());
        verifyLabelPlaced(f.edit);
        QCOMPARE(label->x(), 224);
        QCOMPARE(label->geometry().bottom(), 32 - 3 - 1);
    }

    void labelFollowsGeometry_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("suffix field's place") << QRect(224, 80, 169, 21);
        QTest::newRow("moved left and down") << QRect(10, 300, 100, 25);
        // Row 3 leaves no room above: the label's bottom comes to -1, outside the window, and the
        // rule for its place still holds unchanged.
        QTest::newRow("near the top") << QRect(5, 3, 60, 21);
    }
    void labelFollowsGeometry()
    {
        QFETCH(QRect, geometry);
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.edit->setGeometry(geometry);
        verifyLabelPlaced(f.edit);
        // A move without a change of size, for example from 10, 300 to 17, 309, must carry the
        // label along too.
        f.edit->move(geometry.topLeft() + QPoint(7, 9));
        verifyLabelPlaced(f.edit);
    }

    void labelTextSetAfterPlacing()
    {
        // Text given to the label before the window shows, and again while it shows.
        QWidget window;
        window.resize(300, 200);
        auto* edit = new TLabeledEdit(&window);
        edit->setGeometry(20, 60, 150, 21);
        edit->EditLabel()->setText(QStringLiteral("Коротко:"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyLabelPlaced(edit);
        const int shortWidth = edit->EditLabel()->width();
        edit->EditLabel()->setText(QStringLiteral("Гораздо более длинная подпись:"));
        // The label's new size may come with a later event, so this runs the event loop until it
        // does. The wait has to come before the placement check.
        QTRY_VERIFY(edit->EditLabel()->width() > shortWidth);
        verifyLabelPlaced(edit);
        const int smallHeight = edit->EditLabel()->height();
        QFont big = edit->EditLabel()->font();
        big.setPixelSize(20);
        edit->EditLabel()->setFont(big);
        QTRY_VERIFY(edit->EditLabel()->height() > smallHeight);
        verifyLabelPlaced(edit);
    }

    void placedWhenShownWhateverTheOrder()
    {
        // The window's own order: geometry first, then the label's text, font and size.
        QWidget window;
        window.resize(419, 421);
        auto* edit = new TLabeledEdit(&window);
        edit->setGeometry(224, 80, 169, 21);
        edit->EditLabel()->setText(QStringLiteral("Добавить в конец:"));
        edit->EditLabel()->adjustSize();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        verifyLabelPlaced(edit);
        QCOMPARE(edit->EditLabel()->geometry().bottom(), 80 - 3 - 1);
    }

    void labelFollowsVisibilityAndEnabled()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.edit->hide();
        QVERIFY(!f.edit->EditLabel()->isVisible());
        f.edit->show();
        QVERIFY(f.edit->EditLabel()->isVisible());
        f.edit->setEnabled(false);
        QVERIFY(!f.edit->EditLabel()->isEnabled());
        f.edit->setEnabled(true);
        QVERIFY(f.edit->EditLabel()->isEnabled());
        // Hidden while the window is hidden: still hidden when it comes back.
        f.window.hide();
        // Both already count as invisible here, because their window is. Whether the label took
        // the edit's own hide() shows once the window is back.
        f.edit->hide();
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(!f.edit->isVisible());
        QVERIFY(!f.edit->EditLabel()->isVisible());
    }

    void labelGoesWithTheEdit()
    {
        QWidget window;
        QWidget other;
        auto* edit = new TLabeledEdit(&window);
        QPointer<QLabel> label = edit->EditLabel();
        edit->setParent(&other);
        QCOMPARE(label->parentWidget(), &other);
        edit->setGeometry(30, 40, 100, 21);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(label->isVisible());
        verifyLabelPlaced(edit);
        delete edit;
        // The label's parent is still alive at this point, so it has to be the edit that takes its
        // label with it.
        QVERIFY(label.isNull());
        QVERIFY(window.findChildren<QLabel*>().isEmpty());
    }

    void editWithoutParent()
    {
        TLabeledEdit edit;
        QVERIFY(edit.EditLabel());
        // Without a parent there is no widget to hold both, and a label shown on its own would
        // open as a separate window.
        QVERIFY(!edit.EditLabel()->parentWidget());
        edit.show();
        QVERIFY(!edit.EditLabel()->isVisible());
    }

    void typedCharactersGoThroughTheHook_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain letters pass") << "abc"
                                            << "abc";
        QTest::newRow("swallowed one never arrives") << "a+b"
                                                     << "ab";
        QTest::newRow("only swallowed ones") << "+++"
                                             << "";
        QTest::newRow("replaced one arrives replaced") << "a_b"
                                                       << "a-b";
        QTest::newRow("cyrillic passes") << "жук"
                                         << "жук";
        QTest::newRow("wildcards pass") << "*?:/"
                                        << "*?:/";
    }
    void typedCharactersGoThroughTheHook()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Fixture f;
        QVERIFY(f.activate());
        type(f.edit, typed);
        QCOMPARE(f.edit->text(), text);
        QCOMPARE(f.seen, typed);
    }

    void controlKeysReachTheHook()
    {
        Fixture f;
        QVERIFY(f.activate());
        type(f.edit, QStringLiteral("ab"));
        // Backspace carries '\b' as its text, so it goes through the hook like a letter and, when
        // let through, still deletes: "ab" becomes "a".
        QTest::sendKeyEvent(QTest::Click, f.edit, Qt::Key_Backspace, QString(QChar(u'\b')), Qt::NoModifier);
        QCOMPARE(f.edit->text(), QStringLiteral("a"));
        QCOMPARE(f.seen, QStringLiteral("ab\b"));
        // A hook that swallows the backspace character keeps the text as it is.
        f.edit->OnKeyPress = [](QChar& key) {
            if (key == u'\b')
                key = QChar();
        };
        QTest::sendKeyEvent(QTest::Click, f.edit, Qt::Key_Backspace, QString(QChar(u'\b')), Qt::NoModifier);
        QCOMPARE(f.edit->text(), QStringLiteral("a"));
        // Keys without text (arrows) never reach it and still work.
        f.seen.clear();
        // A recording hook again, or an empty seen below would prove nothing.
        f.edit->OnKeyPress = [&](QChar& key) {
            f.seen += key;
        };
        QTest::keyClick(f.edit, Qt::Key_Home);
        QCOMPARE(f.edit->cursorPosition(), 0);
        QVERIFY(f.seen.isEmpty());
    }

    void noHookMeansNoFilter()
    {
        Fixture f;
        f.edit->OnKeyPress = nullptr;
        QVERIFY(f.activate());
        type(f.edit, QStringLiteral("a+b"));
        QCOMPARE(f.edit->text(), QStringLiteral("a+b"));
    }

    void pastingIsNotFiltered()
    {
        Fixture f;
        QVERIFY(f.activate());
        QApplication::clipboard()->setText(QStringLiteral("+"));
        QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.edit->text(), QStringLiteral("+"));
        f.edit->paste(); // what the context menu's Paste does
        QCOMPARE(f.edit->text(), QStringLiteral("++"));
        f.edit->insert(QStringLiteral("+"));
        QCOMPARE(f.edit->text(), QStringLiteral("+++"));
        // Asks just that no '+' got there, leaving open what the Ctrl+V key press itself hands to
        // the hook.
        QVERIFY(!f.seen.contains(u'+'));
    }

    void look()
    {
        Fixture f;
        QCOMPARE(f.edit->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f.edit->palette().color(QPalette::Text), QColor(Qt::black));
        // The label is bold and the edit is not, though both use 11 pixel letters.
        QVERIFY(!f.edit->font().bold());
        QCOMPARE(f.edit->font().pixelSize(), 11);
        QVERIFY(f.edit->text().isEmpty());
    }
};

QTEST_MAIN(TestLabeledEdit)
#include "test_labelededit.moc"
