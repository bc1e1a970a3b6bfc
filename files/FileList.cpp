#include "FileList.h"
