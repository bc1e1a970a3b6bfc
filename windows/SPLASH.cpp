#include "SPLASH.h"
