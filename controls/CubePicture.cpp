#include "CubePicture.h"
