#pragma once
// The currency type lives with the database layer, which reads and binds it.
#include "platform/Moneda.h"
