#pragma once
// The parameter string of a till's serial device as the back office edits it
// (CAJA.PARAMETROS_BASCULA, CAJA.PARAMETROS_VISOR, at most 20 characters):
// the indexes of the six lists of the device panel, each followed by ";"
//   1 port          0-4: COM1-COM5
//   2 speed         0-11: 110 ... 115200 (6 is 9600, 10 is 57600)
//   3 data bits     0-3: 5-8
//   4 parity        0 even, 1 odd, 2 none, 3 mark, 4 space
//   5 stop bits     0 one, 1 one and a half, 2 two
//   6 flow control  0 XON/XOFF, 1 RTS/CTS, 2 DTR/DSR, 3 none
// then, for the scale only, the decimal separator and the factor, each
// followed by ";", and last the write string (the one-character request
// command, possibly empty) with nothing after it. A display string has
// seven fields, a scale string nine.
//
// The till turns the indexes into port settings itself
// (plataforma::LeerParametrosSerie, platform/PuertoSerie.h).
#include "platform/Moneda.h"

#include <QString>
#include <QStringList>

#include <array>

// What the back office offers when the column is empty.
inline const QString kParametrosVisorDefecto = QStringLiteral("0;6;3;2;0;3;");
inline const QString kParametrosBasculaDefecto = QStringLiteral("0;6;3;2;0;3;,;1;");

struct TParametrosDispositivo {
    bool bascula = false;
    std::array<int, 6> indices{0, 6, 3, 2, 0, 3};
    QString separador = QStringLiteral(",");  // scale only
    QString factor = QStringLiteral("1");     // scale only
    QString escritura;                        // the write string

    bool operator==(const TParametrosDispositivo&) const = default;
};

// The items of the six lists, in index order ("COM1" ... "Ninguno").
const std::array<QStringList, 6>& ListasDispositivo();

// Reads a string; an empty one is the device's default. A string without
// its final ";" reads as if it had it. Raises ErrorConversion ("'x' no es un
// valor entero válido") when one of the six list fields is not a whole
// number.
TParametrosDispositivo LeerParametrosDispositivo(const QString& texto, bool bascula);
// The string of the parameters (format above).
QString EscribirParametrosDispositivo(const TParametrosDispositivo& parametros);
