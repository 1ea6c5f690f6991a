/*
 * Rounds an amount by a code looked up for its class. RedondearValor takes the sign off, turns
 * codes 2 to 6 into modes 0 to 4 and puts the sign back on what RedondearModo returns. The coarser
 * modes hand small amounts down to a finer one.
 */
#include "till/core/Redondeo.h"

#include "common/FncQuorvi.h"

#include <cmath>

namespace {

qint16 CodigoDeClase(const TRedondeo& r, QChar clase) {
    switch (clase.unicode()) {
    case u'V': return r.RedondeoVenta;
    case u'D': return r.RedondeoDescuento;
    case u'I': return r.RedondeoIva;
    case u'C': return r.RedondeoConsumo;
    case u'R': return r.RedondeoReteica;
    case u'A': return r.RedondeoReteiva;
    case u'F': return r.RedondeoRetefuente;
    case u'T': return r.RedondeoDtos;
    case u'E': return r.RedondeoCree;
    default: return 1;
    }
}

// To 50: the last two digits of the whole part decide, the fraction is
// dropped (1224.99 is 1224, so 1200).
double AlCincuenta(double valor) {
    // 1225 has a rest of 25 and goes up to 1250; 1274 comes down to 1250; 1275 goes up to 1300.
    const double entero = std::trunc(valor);
    const double resto = std::fmod(entero, 100.0);
    if (resto < 25)
        return entero - resto;
    if (resto < 50)
        return entero + (50 - resto);
    if (resto < 75)
        return entero - (resto - 50);
    return entero + (100 - resto);
}

}  // namespace

double RedondearModo(int modo, double valor) {
    switch (modo) {
    case 0: return RedondearA(0, valor);
    // A value of 4 is rounded to the unit, since to the nearest ten it would vanish.
    case 1: return valor < 10 ? RedondearModo(0, valor) : RedondearA(1, valor);
    case 2: return valor < 10 ? RedondearModo(0, valor) : AlCincuenta(valor);
    case 3: return valor < 100 ? RedondearModo(1, valor) : RedondearA(3, valor);
    case 4: return valor < 1000 ? RedondearModo(2, valor) : RedondearA(4, valor);
    default: return valor;
    }
}

double RedondearValor(const TRedondeo& redondeo, QChar clase, double valor) {
    const qint16 codigo = CodigoDeClase(redondeo, clase);
    if (codigo < 2 || codigo > 6)
        return valor;
    // With code 4, -1224.99 is rounded as 1224.99 to 1200 and comes back as -1200.
    const double signo = valor >= 0 ? 1.0 : -1.0;
    return signo * RedondearModo(codigo - 2, std::fabs(valor));
}

double RedondearValor(QChar clase, double valor) { return RedondearValor(DatosRedondeo, clase, valor); }
