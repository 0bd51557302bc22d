// Window frames are preferences of the core's rectangle type.
#pragma once

#include "core/rect.h"
