#include "BatchTold.h"

#include "Unit1.h"
#include "Unit5.h"

#include <QSignalSpy>

bool BatchTold(TForm1* form, int ms)
{
    // Nothing runs between the look and the spy: a batch that runs now is heard when it is told.
    if (!form->Form5->Running())
        return true;
    QSignalSpy told(form, &TForm1::batchTold);
    return told.wait(ms);
}
