#include "TFourthHintPanel.h"
