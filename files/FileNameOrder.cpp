#include "FileNameOrder.h"
