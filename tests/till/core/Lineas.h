#pragma once
// The sale's line sets of the engine's tests, made as the capture screen
// makes them, and the started till (CajaPrueba.h) for the routines that
// read the station file.
#include "till/core/ConjuntosVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include "tests/till/core/CajaPrueba.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <initializer_list>

namespace prueba {

struct Lineas {
    datos::TClientDataSet detalle, kit, bases, maestro, reteFuente, reteIca, exencion;

    Lineas() {
        DefinirCdsDetalle(detalle);
        detalle.CreateDataSet();
        DefinirCdsKit(kit);
        kit.CreateDataSet();
        DefinirCdsBases(bases);
        bases.CreateDataSet();
        DefinirCdsRetencion(reteFuente, QStringLiteral("CdsReteFuente"), QStringLiteral("VR_RETEFUENTE"));
        reteFuente.CreateDataSet();
        DefinirCdsRetencion(reteIca, QStringLiteral("CdsReteIca"), QStringLiteral("VR_RETEICA"));
        reteIca.CreateDataSet();
        DefinirCdsProdExencion(exencion);
        exencion.CreateDataSet();
        // The header fields the engine reads.
        maestro.Name = QStringLiteral("CdsMaestro");
        for (const char* campo : {"CAL_RETEICA", "CAL_RETEIVA", "CAL_RETEFUENTE", "TIPO_DOC"})
            maestro.AddField(QString::fromLatin1(campo), datos::ftString, 1);
        maestro.AddField(QStringLiteral("VALOR_UVT"), datos::ftInteger);
        maestro.CreateDataSet();
        maestro.AppendRecord({QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("C"), 0});
    }

    // Appends a line with the defaults of a product line and the values
    // given, and leaves it in insert state.
    datos::TClientDataSet& Nueva(const QVariantMap& valores) {
        detalle.Append();
        Fijar(detalle, {{QStringLiteral("CONSECUTIVO"), detalle.RecordCount() + 1}});
        Fijar(detalle, DefectosProducto());
        Fijar(detalle, valores);
        return detalle;
    }

    // The values of a product line besides its number.
    static QVariantMap DefectosProducto() {
        return {{QStringLiteral("CLASE"), 1},
                {QStringLiteral("TIPO"), QStringLiteral("N")},
                {QStringLiteral("CANTIDAD"), 1},
                {QStringLiteral("IVA_EXCLUIDO"), QStringLiteral("N")},
                {QStringLiteral("DEVUELTO"), QStringLiteral("N")},
                {QStringLiteral("OBSEQUIO_FE"), QStringLiteral("N")},
                {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("N")},
                {QStringLiteral("CLASE_DESCUENTO"), QStringLiteral("N")},
                {QStringLiteral("PORCINCREMENTO"), 1},
                {QStringLiteral("TIPO_RETEICA"), 2},
                {QStringLiteral("TIPO_RETEIVA"), 2},
                {QStringLiteral("TIPO_RETEFUENTE"), 2}};
    }

    static void Fijar(datos::TDataSet& ds, const QVariantMap& valores) {
        for (auto i = valores.begin(); i != valores.end(); ++i)
            ds.FieldByName(i.key()).SetValue(i.value());
    }

    static double Real(const datos::TDataSet& ds, const char* campo) {
        return ds.FieldByName(QString::fromLatin1(campo)).AsFloat();
    }
};

// The started till of CajaPrueba.h with the store's rounding codes at 1 (no
// rounding) and several statements run at once.
class CajaConLineas : public CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        DatosRedondeo = TRedondeo{};
    }
    void TearDown() override {
        DatosRedondeo = TRedondeo{};
        CajaIniciada::TearDown();
    }
    void EnEstacion(std::initializer_list<const char*> sentencias) {
        for (const char* s : sentencias)
            Estacion(QString::fromUtf8(s));
    }
    void EnTienda(std::initializer_list<const char*> sentencias) {
        for (const char* s : sentencias)
            Tienda(QString::fromUtf8(s));
    }
};

}  // namespace prueba
