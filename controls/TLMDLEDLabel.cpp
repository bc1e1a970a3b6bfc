#include "TLMDLEDLabel.h"
