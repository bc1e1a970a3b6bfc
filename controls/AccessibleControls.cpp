#include "AccessibleControls.h"

#include "AccessibleLinkLabel.h"
#include "AccessiblePaintedButton.h"
#include "AccessibleSpinEdit.h"
#include "AccessibleStaticText.h"
#include "LinkLabel.h"
#include "PaintedButton.h"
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

// Qt asks class by class, from the most derived up: answering only at our own classes' names
// leaves every other class to Qt's own factory.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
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
