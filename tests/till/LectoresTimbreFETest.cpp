#include "tests/till/PruebaFE.h"
