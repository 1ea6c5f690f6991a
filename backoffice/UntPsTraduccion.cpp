#include "backoffice/UntPsTraduccion.h"

void TraducirRecursos() {}
