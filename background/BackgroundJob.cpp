/*
 * Cuts the signal object loose from its thread during construction, while that thread is still
 * current.
 */
#include "BackgroundJob.h"

BackgroundSignal::BackgroundSignal()
{
    moveToThread(nullptr);
}

#include "moc_BackgroundJob.cpp"
