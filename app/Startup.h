#pragma once

class TApplication;

// The start-up order: make the windows, run the message loop, end with its exit code.
int Startup(TApplication& app);
