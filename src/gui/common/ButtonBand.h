#pragma once

// The button band lives beside the title band.
#include "gui/common/TitleBand.h"
