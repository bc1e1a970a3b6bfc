#include "ApplicationTestMain.h"
#include "FileList.h"
#include "ListOrder.h"
#include "TestHome.h"
#include "Unit1.h"

#include <QAction>
#include <QMenu>
#include <QTest>

// The "Порядок" menu's rows line up with the orders table: one checkable row per order, in the
// table's order, each choosing its own order, and the turning round after a separator.
class TestOrderMenu : public QObject
{
    Q_OBJECT

private slots:
    void menuRowsLineUpWithTheTable()
    {
        TestHome home;
        QVERIFY(home.isValid());
        TForm1 form;
        const QList<QAction*> actions = form.PopupMenu2->actions();
        const QStringList texts{QStringLiteral("По имени"), QStringLiteral("По числам в имени"),
                                QStringLiteral("По дате изменения"), QStringLiteral("По дате съёмки"),
                                QStringLiteral("По размеру")};
        const size_t orders = ListOrders().size();
        QCOMPARE(size_t(texts.size()), orders);
        QCOMPARE(size_t(actions.size()), orders + 2);
        QVERIFY(actions[qsizetype(orders)]->isSeparator());
        QCOMPARE(actions[qsizetype(orders) + 1], form.N9);
        const QAction* const named[] = {form.N4, form.N5, form.N6, form.N7, form.N8};
        // Each row in turn, from the last back, so that every one changes the order.
        for (size_t i = orders; i-- > 0;) {
            QAction* row = actions[qsizetype(i)];
            QCOMPARE(row, named[i]);
            QCOMPARE(row->text(), texts[qsizetype(i)]);
            QVERIFY(row->isCheckable());
            row->trigger();
            QCOMPARE(form.Files()->order(), ListOrders()[i].order);
            QVERIFY(row->isChecked());
        }
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestOrderMenu)
#include "test_ordermenu.moc"
