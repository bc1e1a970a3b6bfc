#include "NewName.h"
