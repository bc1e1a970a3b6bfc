#pragma once

#include <QString>

// Opens an address with the desktop's default action. The result is not looked at.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual void open(const QString& address) = 0;
};

class DesktopShell : public Shell
{
public:
    void open(const QString& address) override;
};
