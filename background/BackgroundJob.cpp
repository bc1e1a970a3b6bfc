#include "BackgroundJob.h"

BackgroundSignal::BackgroundSignal()
{
    moveToThread(nullptr);
}
