/* External functions of the store database, loaded by the engine from the
 * folder its UdfAccess setting names. Arguments come by reference; a null
 * argument arrives as a pointer to zero (the declarations carry no NULL
 * keyword), which is what VALOR relies on. */
#include <ib_util.h>
#include <ibase.h>
#include <math.h>
#include <string.h>

#define EXPORTAR __attribute__((visibility("default")))

EXPORTAR double valor(const double* x) { return x ? *x : 0.0; }

/* A zero divisor gives 0: averages and percentages of empty totals. */
EXPORTAR double division(const double* a, const double* b) {
    if (!a || !b || *b == 0.0)
        return 0.0;
    return *a / *b;
}

/* 1 when "a op b" holds, 0 otherwise, so the result can multiply an amount. */
EXPORTAR short Condicion(const double* a, const char* op, const double* b) {
    if (!a || !op || !b)
        return 0;
    char o[3] = {0, 0, 0};
    size_t n = 0;
    for (const char* p = op; *p && n < 2; ++p)
        if (*p != ' ')
            o[n++] = *p;
    const double x = *a, y = *b;
    if (strcmp(o, "<") == 0) return x < y;
    if (strcmp(o, ">") == 0) return x > y;
    if (strcmp(o, "=") == 0 || strcmp(o, "==") == 0) return x == y;
    if (strcmp(o, "<=") == 0 || strcmp(o, "=<") == 0) return x <= y;
    if (strcmp(o, ">=") == 0 || strcmp(o, "=>") == 0) return x >= y;
    if (strcmp(o, "<>") == 0 || strcmp(o, "!=") == 0) return x != y;
    return 0;
}

/* Rounds to a multiple of 10^n (n = -2: cents) the way the programs round
 * amounts: quotient in extended precision, ties to the even integer. */
EXPORTAR double RedondearValor(const double* x, const int* n) {
    if (!x || !n)
        return 0.0;
    int d = *n < 0 ? -*n : *n;
    long double potencia = 1.0L, base = 10.0L;
    while (d > 0) {
        if (d & 1)
            potencia *= base;
        base *= base;
        d >>= 1;
    }
    if (*n < 0)
        potencia = 1.0L / potencia;
    const long double q = nearbyintl((long double)*x / potencia);
    return (double)(q * potencia);
}

static int bisiesto(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

EXPORTAR int DiasDelMesQuorvi(const int* anio, const int* mes) {
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!anio || !mes || *mes < 1 || *mes > 12)
        return 0;
    return dias[*mes - 1] + (*mes == 2 && bisiesto(*anio));
}

/* The date as the programs' day serial (days since 30 December 1899);
 * 0 for an invalid date. */
EXPORTAR int CodiFicarFechaNormal(const short* dia, const short* mes, const short* anio) {
    if (!dia || !mes || !anio)
        return 0;
    const int d = *dia, m = *mes, y = *anio;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return 0;
    const int mm = m;
    const int yy = y;
    if (d > DiasDelMesQuorvi(&yy, &mm))
        return 0;
    /* Days from 0001-01-01 to the date, then shifted to the 1899-12-30 origin. */
    const int e = y - 1;
    static const int acumulado[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    long dias = (long)e * 365 + e / 4 - e / 100 + e / 400 + acumulado[m - 1] + d;
    if (m > 2 && bisiesto(y))
        ++dias;
    return (int)(dias - 693594L);
}

/* The first 80 characters of a text blob. */
EXPORTAR char* BlobAsPChar(BLOBCALLBACK blob) {
    char* resultado = (char*)ib_util_malloc(81);
    size_t n = 0;
    if (blob && blob->blob_handle) {
        ISC_USHORT leido = 0;
        while (n < 80) {
            leido = 0;
            const short r = blob->blob_get_segment(blob->blob_handle, (ISC_UCHAR*)resultado + n,
                                                   (ISC_USHORT)(80 - n), &leido);
            n += leido;
            if (r == 0 || leido == 0)
                break;
        }
    }
    resultado[n] = 0;
    return resultado;
}
