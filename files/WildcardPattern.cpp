#include "WildcardPattern.h"
