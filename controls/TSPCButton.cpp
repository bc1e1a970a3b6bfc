#include "TSPCButton.h"
