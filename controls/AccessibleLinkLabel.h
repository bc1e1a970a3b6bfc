#pragma once

#include "AccessiblePressable.h"

class LinkLabel;

// A link label as assistive technology sees it: a link named by its text and described by its
// hint; pressing it does what a click does.
class AccessibleLinkLabel : public AccessiblePressable
{
public:
    explicit AccessibleLinkLabel(LinkLabel* link);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    LinkLabel* link() const;
};
