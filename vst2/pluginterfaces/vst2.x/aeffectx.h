// The extended VST2 declarations live with the basic ones in fst.
#pragma once
#include "aeffect.h"
