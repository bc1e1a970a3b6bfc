#include "ExtractExtension.h"
