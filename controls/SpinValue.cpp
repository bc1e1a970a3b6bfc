#include "SpinValue.h"
