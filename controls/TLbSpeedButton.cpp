#include "TLbSpeedButton.h"
