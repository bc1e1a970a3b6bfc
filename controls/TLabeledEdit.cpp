#include "TLabeledEdit.h"
