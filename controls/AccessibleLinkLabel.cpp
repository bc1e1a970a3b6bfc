#include "AccessibleLinkLabel.h"

#include "AccessibleControls.h"
#include "LinkLabel.h"

AccessibleLinkLabel::AccessibleLinkLabel(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

LinkLabel* AccessibleLinkLabel::link() const
{
    return static_cast<LinkLabel*>(widget());
}

QString AccessibleLinkLabel::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && link()->accessibleName().isEmpty())
        return link()->text();
    // The hint is what a mouse user reads by resting on the link.
    if (t == QAccessible::Description && link()->accessibleDescription().isEmpty())
        return link()->hint();
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleLinkLabel::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = true;
    return state;
}

QStringList AccessibleLinkLabel::actionNames() const
{
    return {pressAction()};
}

void AccessibleLinkLabel::doAction(const QString& actionName)
{
    if (actionName != pressAction() || !link()->isEnabled() || !link()->isVisible())
        return;
    LinkLabel* followed = link();
    RunActionLater(followed, [followed] { followed->click(); });
}

QStringList AccessibleLinkLabel::keyBindingsForAction(const QString&) const
{
    return {};
}
