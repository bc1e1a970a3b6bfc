#include "TSpinEdit.h"
