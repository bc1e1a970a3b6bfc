/*
 * Tests a number field with up and down buttons by setting text, sending keys and clicking, then
 * comparing the text, the value and the count of keyRefused signals. Typed characters are
 * filtered, while setText and paste take any text. Value reads the text without changing it; the
 * limits are applied by a step, by setValue and when the field loses the focus. Tests that send
 * keys or move the focus call activate on their Fixture first, and cleanup restores the default
 * locale, which decides the accepted decimal separator.
 */
#include "TSpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Also what Value gives in a Fixture for text that is no number, hence the many expected ones
// below.
constexpr int Minimum = 1;
// Well under the largest int, 2147483647, so the tests can write numbers above the maximum that
// still fit an int.
constexpr int Maximum = 1000000000;

// Types each character as a key press carrying it (keyClicks takes Latin-1 only).
void type(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        // Qt's key codes for ASCII letters and digits are their upper case characters: "a" goes
        // out as 0x41, Qt::Key_A. Other characters, such as "ж", go as Key_unknown and are told
        // apart by the event's text alone.
        const char16_t upper = ch.toUpper().unicode();
        const Qt::Key key = upper < 0x80 ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

} // namespace

class TestSpinEdit : public QObject
{
    Q_OBJECT
private:
    // The field as the main window has it, beside another field that can take the focus.
    struct Fixture
    {
        // The order of the members matters. The window is built first, as the two fields take it
        // for their parent, and the spy comes after the field it listens to. Destruction runs the
        // other way, and the window deletes both fields.
        QWidget window;
        TSpinEdit* spin = new TSpinEdit(&window);
        QLineEdit* other = new QLineEdit(&window);
        QSignalSpy refused{spin, &TSpinEdit::keyRefused};
        Fixture()
        {
            window.resize(300, 100);
            spin->setGeometry(10, 10, 57, 22);
            other->setGeometry(10, 50, 100, 21);
            spin->setMinValue(Minimum);
            spin->setMaxValue(Maximum);
            // The text that typed characters are added to, which is why the results in typedKeys
            // begin with "1".
            spin->setText(QStringLiteral("1"));
        }
        bool activate()
        {
            window.show();
            QApplication::setActiveWindow(&window);
            // A widget gets the keyboard focus only in an active window, so this wait comes before
            // setFocus. Running out of time gives false, which the tests catch with QVERIFY.
            if (!QTest::qWaitForWindowActive(&window))
                return false;
            spin->setFocus();
            return QTest::qWaitFor([this] { return spin->hasFocus(); });
        }
    };

private slots:
    // Runs after each test function and each of its data rows, also after a failure, so a locale
    // set in one test does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "12" << 12;
        // A space is accepted in front of the number but not behind it, as "12 " below shows.
        QTest::newRow("leading space") << " 7" << 7;
        QTest::newRow("plus sign") << "+5" << 5;
        // Value gives the number as written, even outside the limits.
        QTest::newRow("negative is not clamped") << "-3" << -3;
        // 1F is 1 * 16 + 15 = 31, and the prefixes $, x and 0X all lead to hexadecimal.
        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("x hex") << "x1f" << 31;
        QTest::newRow("0X hex") << "0X10" << 16;
        QTest::newRow("trailing space is no number") << "12 " << 1;
        QTest::newRow("letters are no number") << "abc" << 1;
        QTest::newRow("empty is no number") << "" << 1;
        // One more than the largest int, so it counts as no number and reads as the minimum.
        QTest::newRow("past 32 bits is no number") << "2147483648" << 1;
        // Written as a subtraction because 2147483648 does not fit an int, and the minus sign
        // applies only after the literal has been read.
        QTest::newRow("smallest int") << "-2147483648" << int(-2147483647 - 1);
        // Hexadecimal digits are taken as the 32 bits of an int, so all ones give -1, while a
        // decimal number that large is refused.
        QTest::newRow("hex all ones") << "$FFFFFFFF" << -1;
        QTest::newRow("zero is not clamped") << "0" << 0;
        QTest::newRow("above the maximum is not clamped") << "1000000001" << 1000000001;
        QTest::newRow("decimal separator is no number") << "1.5" << 1;
    }
    void value()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        Fixture f;
        f.spin->setText(text);
        QCOMPARE(f.spin->Value(), value);
        // Reading the value must leave the text alone, even when it is no number.
        QCOMPARE(f.spin->text(), text);
    }

    void noNumberReadsAsTheMinimum()
    {
        TSpinEdit spin;
        // A minimum other than 1 shows that the fallback is the field's own minimum and not a
        // fixed number.
        spin.setMinValue(5);
        spin.setMaxValue(9);
        spin.setText(QStringLiteral("x"));
        QCOMPARE(spin.Value(), 5);
    }

    void typedKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusals");
        QTest::newRow("digits") << "0123456789"
                                << "10123456789" << 0;
        // The filter looks at one character at a time, not at whether the whole still makes a
        // number, so "1+-" gets in.
        QTest::newRow("signs") << "+-"
                               << "1+-" << 0;
        QTest::newRow("locale's decimal point") << "."
                                                << "1." << 0;
        // The 2 gets through between two refused letters: the text becomes "12", with two
        // refusals.
        QTest::newRow("letters refused") << "a2Z"
                                         << "12" << 2;
        QTest::newRow("cyrillic refused") << "ж"
                                          << "1" << 1;
        QTest::newRow("space refused") << " "
                                       << "1" << 1;
        // The prefixes cannot be typed, though Value understands them in text that came in another
        // way.
        QTest::newRow("hex prefix refused") << "$x"
                                            << "1" << 2;
        QTest::newRow("comma refused in C locale") << ","
                                                   << "1" << 1;
        // Unicode counts U+0663 as a decimal digit, so a check by character class alone would let
        // it in.
        QTest::newRow("other digits refused") << QString::fromUtf8("\u0663") << "1" << 1;
    }
    void typedKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, refusals);
        // The rows expect the point to be accepted and the comma refused, which holds in the C
        // locale.
        QLocale::setDefault(QLocale::c());
        Fixture f;
        QVERIFY(f.activate());
        // Puts the cursor behind the "1" without selecting it, so that typing adds to the text and
        // does not replace it.
        f.spin->end(false);
        type(f.spin, typed);
        QCOMPARE(f.spin->text(), text);
        QCOMPARE(f.refused.count(), refusals);
    }

    void decimalSeparatorFollowsLocale()
    {
        // The locale is looked up at each call: the same two characters swap their answers as soon
        // as the default changes.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(TSpinEdit::acceptsCharacter(u','));
        QVERIFY(!TSpinEdit::acceptsCharacter(u'.'));
        QLocale::setDefault(QLocale::c());
        QVERIFY(TSpinEdit::acceptsCharacter(u'.'));
        QVERIFY(!TSpinEdit::acceptsCharacter(u','));
    }

    void acceptsCharacter_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << QChar(u'7') << true;
        QTest::newRow("plus") << QChar(u'+') << true;
        QTest::newRow("minus") << QChar(u'-') << true;
        // Editing keys and shortcuts can carry a control character as their text, so these must
        // pass or the keys would stop working.
        QTest::newRow("backspace") << QChar(u'\b') << true;
        QTest::newRow("tab") << QChar(u'\t') << true;
        QTest::newRow("ctrl+v character") << QChar(0x16) << true;
        QTest::newRow("escape") << QChar(0x1b) << true;
        // 0x7F lies above the printable ASCII characters, apart from the control characters below
        // the space.
        QTest::newRow("delete character") << QChar(0x7f) << true;
        // Carriage return and line feed are the exceptions among the control characters here, in
        // line with enterRefused.
        QTest::newRow("carriage return") << QChar(u'\r') << false;
        QTest::newRow("line feed") << QChar(u'\n') << false;
        QTest::newRow("space") << QChar(u' ') << false;
        QTest::newRow("letter") << QChar(u'e') << false;
        QTest::newRow("dollar") << QChar(u'$') << false;
        QTest::newRow("superscript two") << QChar(0xb2) << false;
    }
    void acceptsCharacter()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, accepted);
        QCOMPARE(TSpinEdit::acceptsCharacter(ch), accepted);
    }

    void enterRefused_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("return") << Qt::Key_Return;
        QTest::newRow("keypad enter") << Qt::Key_Enter;
    }
    void enterRefused()
    {
        QFETCH(Qt::Key, key);
        Fixture f;
        QVERIFY(f.activate());
        // A refused key must not reach the line edit's own handling, so returnPressed stays silent
        // while keyRefused counts one.
        QSignalSpy finished(f.spin, &QLineEdit::returnPressed);
        QTest::keyClick(f.spin, key);
        QCOMPARE(f.refused.count(), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(f.spin->text(), QStringLiteral("1"));
    }

    void editingKeysPass()
    {
        Fixture f;
        QVERIFY(f.activate());
        f.spin->setText(QStringLiteral("1234"));
        f.spin->end(false);
        QTest::keyClick(f.spin, Qt::Key_Backspace);
        QCOMPARE(f.spin->text(), QStringLiteral("123"));
        QTest::keyClick(f.spin, Qt::Key_Home);
        // From the start of the text, Delete takes the first character: "123" becomes "23".
        QTest::keyClick(f.spin, Qt::Key_Delete);
        QCOMPARE(f.spin->text(), QStringLiteral("23"));
        // Delete as the window system sends it, with its control character as the text.
        f.spin->end(false);
        // The character in the event's text must neither be refused nor inserted: "23" becomes "2"
        // here, and the Delete below leaves the field empty.
        QTest::sendKeyEvent(QTest::Click, f.spin, Qt::Key_Backspace, QString(QChar(u'\b')), Qt::NoModifier);
        QCOMPARE(f.spin->text(), QStringLiteral("2"));
        QTest::keyClick(f.spin, Qt::Key_Home);
        QTest::sendKeyEvent(QTest::Click, f.spin, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
        QCOMPARE(f.spin->text(), QString());
        f.spin->setText(QStringLiteral("23"));
        QTest::keyClick(f.spin, Qt::Key_Right);
        QTest::keyClick(f.spin, Qt::Key_Escape);
        QTest::keyClick(f.spin, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.spin->selectedText(), QStringLiteral("23"));
        // Covers all the keys above, Escape and Ctrl+A among them.
        QCOMPARE(f.refused.count(), 0);
    }

    void pasteAndCutNotFiltered()
    {
        Fixture f;
        QVERIFY(f.activate());
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        f.spin->selectAll();
        // Pasted text is not checked character by character, so letters that could not be typed
        // get in and nothing is refused.
        QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.spin->text(), QStringLiteral("abc"));
        f.spin->selectAll();
        QTest::keyClick(f.spin, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(f.spin->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        f.spin->paste();
        QCOMPARE(f.spin->text(), QStringLiteral("abc"));
        QCOMPARE(f.refused.count(), 0);
        // The pasted letters are no number, so the value falls back to the minimum while the text
        // stays.
        QCOMPARE(f.spin->Value(), Minimum);
    }

    void steps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("result");
        QTest::newRow("up") << "5" << 1 << "6";
        QTest::newRow("down") << "5" << -1 << "4";
        QTest::newRow("down at the minimum stays") << "1" << -1 << "1";
        QTest::newRow("up at the maximum stays") << "1000000000" << 1 << "1000000000";
        // Adding 1 to the largest int would overflow. The result has to be the maximum, not a
        // negative number brought up to the minimum.
        QTest::newRow("largest int up does not wrap") << "2147483647" << 1 << "1000000000";
        QTest::newRow("smallest int down does not wrap") << "-2147483648" << -1 << "1";
        // -5 + 1 is -4, still below the range, so the step ends at the minimum.
        QTest::newRow("below range up is kept within") << "-5" << 1 << "1";
        QTest::newRow("above range down is kept within") << "1000000005" << -1 << "1000000000";
        // The text reads as 1, and the step gives 2. Downwards it would be 0, which is kept at 1.
        QTest::newRow("no number up starts from the minimum") << "abc" << 1 << "2";
        QTest::newRow("no number down") << "abc" << -1 << "1";
        // 0x1F is 31, the step makes it 32, and the prefix and the leading space are gone from the
        // new text.
        QTest::newRow("hex is written back in decimal") << " 0x1F" << 1 << "32";
        QTest::newRow("zero up") << "0" << 1 << "1";
    }
    void steps()
    {
        QFETCH(QString, start);
        QFETCH(int, delta);
        QFETCH(QString, result);
        const Qt::Key key = delta > 0 ? Qt::Key_Up : Qt::Key_Down;

        Fixture f;
        QVERIFY(f.activate());
        f.spin->setText(start);
        QTest::keyClick(f.spin, key);
        QCOMPARE(f.spin->text(), result);

        // The text is set again, so that the button starts from the same place as the key and not
        // from its result.
        f.spin->setText(start);
        QTest::mouseClick(delta > 0 ? f.spin->upButton() : f.spin->downButton(), Qt::LeftButton);
        QCOMPARE(f.spin->text(), result);
        QCOMPARE(f.refused.count(), 0);
    }

    void buttons()
    {
        Fixture f;
        QVERIFY(f.activate());
        for (QToolButton* button : {f.spin->upButton(), f.spin->downButton()}) {
            QCOMPARE(button->parentWidget(), f.spin);
            // Without a focus policy of its own, a button leaves the focus where it is when
            // clicked.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(button->autoRepeat());
            // A button held down repeats after 400 milliseconds, then every 100, about ten steps a
            // second.
            QCOMPARE(button->autoRepeatDelay(), 400);
            QCOMPARE(button->autoRepeatInterval(), 100);
            QVERIFY(button->isVisible());
            // At the field's right edge, inside it.
            QVERIFY(f.spin->rect().contains(button->geometry()));
            // In a field 57 wide the right edge must be at 53 or more, and the check above keeps
            // it at 56 or less.
            QVERIFY(button->geometry().right() >= f.spin->width() - 4);
            QVERIFY(button->width() < f.spin->width() / 2);
        }
        // bottom() is the last row of pixels inside, so one more is where the lower button starts:
        // the two meet without a gap or an overlap.
        QCOMPARE(f.spin->upButton()->geometry().bottom() + 1, f.spin->downButton()->geometry().top());
        QCOMPARE(f.spin->upButton()->x(), f.spin->downButton()->x());
        // Clicking a button leaves the keyboard focus on a field, and the text is not hidden
        // under the buttons.
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QTest::mouseClick(f.spin->upButton(), Qt::LeftButton);
        QVERIFY(!f.spin->upButton()->hasFocus());
        // The margin keeps the text out of the strip that the buttons cover.
        QVERIFY(f.spin->textMargins().right() >= f.spin->upButton()->width());
        // The buttons follow a new size.
        f.spin->resize(80, 30);
        // At 80 by 30 the buttons must reach at least x = 76 and y = 26, so positions kept from
        // the old size would fail.
        QVERIFY(f.spin->upButton()->geometry().right() >= 80 - 4);
        QVERIFY(f.spin->downButton()->geometry().bottom() >= 30 - 4);
    }

    void focusLoss_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("zero goes up to the minimum") << "0"
                                                     << "1";
        QTest::newRow("negative goes up to the minimum") << "-7"
                                                         << "1";
        QTest::newRow("above goes down to the maximum") << "1000000001"
                                                        << "1000000000";
        QTest::newRow("largest int goes down to the maximum") << "2147483647"
                                                              << "1000000000";
        // Read as -1, which is below the range, and not as a number above the maximum.
        QTest::newRow("hex -1 goes up to the minimum") << "$FFFFFFFF"
                                                       << "1";
        // 31 is within the limits, so the text is not rewritten in decimal, unlike after a step.
        QTest::newRow("hex in range stays as written") << " 0x1F"
                                                       << " 0x1F";
        QTest::newRow("in range stays") << "5"
                                        << "5";
        QTest::newRow("leading zeros stay") << "007"
                                            << "007";
        // Value would give 1 here, but leaving the field does not write that into the text.
        QTest::newRow("no number stays") << "abc"
                                         << "abc";
        QTest::newRow("trailing space stays") << "12 "
                                              << "12 ";
        QTest::newRow("empty stays") << ""
                                     << "";
        // Too large for an int, this is no number at all rather than one above the maximum, so it
        // is not brought down.
        QTest::newRow("past 32 bits stays") << "99999999999"
                                            << "99999999999";
    }
    void focusLoss()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        Fixture f;
        QVERIFY(f.activate());
        f.spin->setText(text);
        // Moving the focus to the other field is what sets off the correction, so the text is
        // compared once that field has it.
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QCOMPARE(f.spin->text(), after);
    }

    void setValueKeepsWithin()
    {
        Fixture f;
        // Unlike setText, setValue applies the limits at once, with no need for the focus to
        // leave.
        f.spin->setValue(0);
        QCOMPARE(f.spin->text(), QStringLiteral("1"));
        f.spin->setValue(2000000000);
        QCOMPARE(f.spin->text(), QStringLiteral("1000000000"));
        f.spin->setValue(42);
        QCOMPARE(f.spin->Value(), 42);
        QCOMPARE(f.spin->minValue(), Minimum);
        QCOMPARE(f.spin->maxValue(), Maximum);
    }

    void look()
    {
        Fixture f;
        QCOMPARE(f.spin->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f.spin->font().pixelSize(), 11);
        // grab paints the field without showing the window, so activate is not needed. In a field
        // 22 high the pixel looked at is (3, 18), near the lower left corner.
        const QImage image = f.spin->grab().toImage();
        // The field's inside, left of the text, is white.
        QCOMPARE(QColor(image.pixel(3, f.spin->height() - 4)), QColor(Qt::white));
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spinedit.moc"
