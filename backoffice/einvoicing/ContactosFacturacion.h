#pragma once
// The billing contact of the customers (option 6204) without its widgets:
// the list of every customer with its three billing columns NOMBRE_CONTACTO,
// TELEFONOS_CONTACTO and CORREO_CONTACTO, the write of one edited row, and
// the bulk copy of another customer column into a billing column, for the
// selected customer or for all of them.
//
// The city of a customer is its DANE code (CLIENTE.CIUDAD), named through
// CIUDAD.CIU_CODIGO_DANE. A copied value is cut to the billing column's width
// (a full name holds up to 61 characters, a free field 60), so one long value
// never stops the copy of the others. Everything runs in the caller's
// transaction and raises fb::Error; values are bound.
#include "platform/Firebird.h"

#include <QString>

#include <optional>
#include <span>

namespace datos {
class TClientDataSet;
}

// What a copy fills: 0 the person responsible for invoicing, 1 the billing
// phones, 2 the billing e-mail.
enum class TDestinoContacto : int { Nombre = 0, Telefonos = 1, Correo = 2 };

struct TFuenteContacto {
    const char* Titulo;     // the dialog's choice (UTF-8)
    const char* Expresion;  // the customer's column or expression it copies
};

struct TCopiaContacto {
    const char* Columna;  // NOMBRE_CONTACTO...
    int Ancho;            // the column's characters
    const char* Titulo;   // the dialog's title (UTF-8)
    std::span<const TFuenteContacto> Fuentes;
};

// The target's column, width, title and choices, in the dialog's order.
const TCopiaContacto& CopiaContacto(TDestinoContacto destino);

inline const QString kTodosLosClientes = QStringLiteral("Para todos los clientes");
inline const QString kSoloClienteSeleccionado = QStringLiteral("Solo para el cliente seleccionado");

// Every customer into cds (closed, its fields made from the query):
// IDENTIFICACION, NOMBRES (the full name), DIRECCION, TELEFONOS,
// NOMBRE_CONTACTO, TELEFONOS_CONTACTO, CORREO_CONTACTO and CIUDAD (the
// city's name), ordered by the full name.
void LeerContactos(fb::Transaction& tr, datos::TClientDataSet& cds);

// Writes the three billing columns of one customer (nulls stay null).
void GrabarContacto(fb::Transaction& tr, const QString& identificacion, const QVariant& nombre,
                    const QVariant& telefonos, const QVariant& correo);

// One UPDATE: the target column of every customer (no identificacion) or of
// the one given takes the chosen source of the same row, cut to the target's
// width; a null source leaves the target null. Returns the rows changed.
// Raises plataforma::Error for a source outside the target's choices.
int CopiarContacto(fb::Transaction& tr, TDestinoContacto destino, int fuente,
                   const std::optional<QString>& identificacion);
