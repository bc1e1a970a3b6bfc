#pragma once

#include <QAccessibleWidget>

class LinkLabel;

// A link label as assistive technology sees it: a link named by its text, described by its hint,
// with one action, press, that does what a click does.
class AccessibleLinkLabel : public QAccessibleWidget
{
public:
    explicit AccessibleLinkLabel(LinkLabel* link);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    LinkLabel* link() const;
};
