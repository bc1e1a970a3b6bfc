#pragma once

#include <QString>

// The help viewer: receives a help file name, a command and its data.
class HelpViewer
{
public:
    static constexpr int kContents = 3;

    virtual ~HelpViewer() = default;
    virtual void request(const QString& file, int command, int data) = 0;
};

// Resolves the name against the working directory and, when the file exists, asks the desktop
// to open it. Shows nothing itself either way.
class DesktopHelpViewer : public HelpViewer
{
public:
    void request(const QString& file, int command, int data) override;
};
