#pragma once

#include <memory>

class HelpViewer;
class MessageBoxes;
class Shell;

// Everything that leaves the program goes through these. The program installs the desktop
// implementations; tests install recorders before making a window.
namespace Platform {

Shell& shell();
HelpViewer& helpViewer();
MessageBoxes& messageBoxes();

void setShell(std::unique_ptr<Shell> shell);
void setHelpViewer(std::unique_ptr<HelpViewer> viewer);
void setMessageBoxes(std::unique_ptr<MessageBoxes> boxes);

} // namespace Platform
