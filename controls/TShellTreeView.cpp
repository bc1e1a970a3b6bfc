#include "TShellTreeView.h"
