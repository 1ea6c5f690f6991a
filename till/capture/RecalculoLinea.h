#pragma once
// The recomputation of the capture's current line (promotion, taxes,
// withholdings, discounts, points, item marks) as the screens that change a
// line hand it to each other: the capture screen's RecalcularLinea takes a
// TRecalculoLinea; the prompts that change a line (the package prompt, the
// discounts, the recalls) receive it as a TRecalcularLinea and call it with
// the arguments their step names.
#include "common/ClientDataSet.h"

#include <QDate>
#include <QString>

#include <functional>

class TCapturaVenta;

struct TRecalculoLinea {
    bool ClienteFrecuente = false;  // the customer earns points (EsClienteFrecuente)
    bool ConsumoIncluido = false;
    bool IvaIncluido = false;
    datos::TClientDataSet* Bases = nullptr;
    datos::TClientDataSet* Kit = nullptr;
    datos::TClientDataSet* Lineas = nullptr;  // the line recomputed is its current row
    QDate Fecha;
    double DescuentoCliente = 0;
    QString ClaseDescuentoCliente;
    QString Cliente;
    double EquivalenciaVoviri = 0;
    // The line's base and VAT are added to the bases row of its rate
    // (inserted when missing) when its IVA_EXCLUIDO is "N".
    bool AcumularBases = false;
};

using TRecalcularLinea = std::function<void(const TRecalculoLinea&)>;

// The sale header's customer is a frequent one (TIPO_CLIENTE "F" or "T").
bool EsClienteFrecuente(const datos::TDataSet& maestro);

// The arguments the prompts hand over for the capture's current line: the
// customer's points, discount class and value from the header, the line's
// consumption and VAT flags, today, the store's points value, the capture's
// lines, kits and bases; the line's bases added again when acumularBases.
TRecalculoLinea ArgumentosRecalculo(TCapturaVenta& captura, bool acumularBases);
