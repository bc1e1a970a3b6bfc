#include "AccessibleControls.h"

#include "AccessibleFileListBox.h"
#include "AccessibleLinkLabel.h"
#include "AccessiblePaintedButton.h"
#include "AccessibleSpinEdit.h"
#include "AccessibleStaticText.h"
#include "AccessibleWindow.h"
#include "LinkLabel.h"
#include "PaintedButton.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLMDLEDLabel.h"
#include "TSpinEdit.h"

#include <QAccessible>

namespace {

QString hintPanelText(const QWidget* panel)
{
    return static_cast<const TFourthHintPanel*>(panel)->text();
}

QString ledCaption(const QWidget* display)
{
    return static_cast<const TLMDLEDLabel*>(display)->caption();
}

// Qt's own interface for the file list, to be held by ours: asked for while this factory stands
// aside, so that Qt's factory makes it.
bool makingQtList = false;

QAccessibleInterface* accessibleFileList(QObject* object)
{
    if (makingQtList)
        return nullptr;
    makingQtList = true;
    QAccessibleInterface* qtList = QAccessible::queryAccessibleInterface(object);
    makingQtList = false;
    return qtList ? new AccessibleFileListBox(static_cast<TFileListBox*>(object), qtList) : nullptr;
}

// Qt asks class by class, from the most derived up: answering only at our own classes' names
// leaves every other class to Qt's own factory.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("TFileListBox"))
        return accessibleFileList(object);
    // A window that is a bare QWidget; windows of other kinds (a menu, a text browser) were
    // answered by Qt at their own class's name already.
    if (className == QLatin1String("QWidget") && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow())
        return new AccessibleWindow(static_cast<QWidget*>(object));
    if (className == QLatin1String("PaintedButton"))
        return new AccessiblePaintedButton(static_cast<PaintedButton*>(object));
    if (className == QLatin1String("LinkLabel"))
        return new AccessibleLinkLabel(static_cast<LinkLabel*>(object));
    if (className == QLatin1String("TSpinEdit"))
        return new AccessibleSpinEdit(static_cast<TSpinEdit*>(object));
    if (className == QLatin1String("TFourthHintPanel"))
        return new AccessibleStaticText(static_cast<QWidget*>(object), hintPanelText);
    if (className == QLatin1String("TLMDLEDLabel"))
        return new AccessibleStaticText(static_cast<QWidget*>(object), ledCaption);
    return nullptr;
}

} // namespace

void InstallAccessibleControls()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    Q_UNUSED(installed);
}
