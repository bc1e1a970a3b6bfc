/*
 * Presents a link label as a link: the base class handles pressing, by way of the function given
 * to the constructor, while this class supplies the texts and the linked state.
 */
#include "AccessibleLinkLabel.h"

#include "LinkLabel.h"

AccessibleLinkLabel::AccessibleLinkLabel(LinkLabel* link)
    : AccessiblePressable(link, QAccessible::Link,
                          [](QWidget* control) { static_cast<LinkLabel*>(control)->click(); })
{}

LinkLabel* AccessibleLinkLabel::link() const
{
    return static_cast<LinkLabel*>(widget());
}

QString AccessibleLinkLabel::text(QAccessible::Text t) const
{
    // A name set explicitly on the widget wins; the label's own text is the fallback.
    if (t == QAccessible::Name && link()->accessibleName().isEmpty())
        return link()->text();
    // The hint is what a mouse user reads by resting on the link.
    if (t == QAccessible::Description && link()->accessibleDescription().isEmpty())
        return link()->hint();
    return AccessiblePressable::text(t);
}

QAccessible::State AccessibleLinkLabel::state() const
{
    QAccessible::State state = AccessiblePressable::state();
    state.linked = true;
    return state;
}
