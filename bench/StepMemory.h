#pragma once

#include <QString>

// The memory of this process around one step, from the kernel's own account: the peak (VmHWM) is
// set back to what the process holds now before the step (by writing "5" to /proc/self/clear_refs),
// so that the peak read after it is the step's alone and not the highest of the run so far.
class StepMemory
{
public:
    // Sets the peak back and notes what the process holds as the step begins; the reason when
    // the kernel does not let the peak be set back (a step's peak then means nothing).
    QString begin();
    // What the process held at most since begin(), and holds now, in kB.
    qint64 peakKb() const;
    qint64 heldKb() const;
    qint64 startKb() const { return startKb_; }

    // A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
    static qint64 StatusKb(const char* field);

private:
    qint64 startKb_ = 0;
};
