#include "RenameBatch.h"
