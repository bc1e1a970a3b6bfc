#pragma once

#include <QAccessibleWidget>

// A window made of a bare QWidget, as assistive technology sees it: a frame named by its title.
// Qt would make it a "client" area, which AT-SPI shows as a filler that screen readers pass over.
class AccessibleWindow : public QAccessibleWidget
{
public:
    explicit AccessibleWindow(QWidget* window);
};
