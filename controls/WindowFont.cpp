#include "WindowFont.h"
