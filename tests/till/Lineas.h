#pragma once
// The sale's line sets of the engine's tests, made as the capture screen
// makes them, and a started till data module on a copy of the shared till
// install for the routines that read the station file.
#include "till/ConjuntosVenta.h"
#include "till/UntPsEstDMPrincipal.h"
#include "till/UntPsEstFunciones.h"

#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>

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
        Fijar(detalle, {{QStringLiteral("CONSECUTIVO"), detalle.RecordCount() + 1},
                        {QStringLiteral("CLASE"), 1},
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
                        {QStringLiteral("TIPO_RETEFUENTE"), 2}});
        Fijar(detalle, valores);
        return detalle;
    }

    static void Fijar(datos::TDataSet& ds, const QVariantMap& valores) {
        for (auto i = valores.begin(); i != valores.end(); ++i)
            ds.FieldByName(i.key()).SetValue(i.value());
    }

    static double Real(const datos::TDataSet& ds, const char* campo) {
        return ds.FieldByName(QString::fromLatin1(campo)).AsFloat();
    }
};

// A till started on a copy of the shared install: DMPrincipal with today's
// station file, its message boxes answered and kept.
class CajaIniciada : public PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        CopiarInstalacion(carpeta_);
        dm_ = std::make_unique<TDMPrincipal>();
        ASSERT_TRUE(dm_->Iniciado()) << mensajes_.join(u'\n').toStdString();
        DatosRedondeo = TRedondeo{};
    }
    void TearDown() override {
        dm_.reset();
        DatosRedondeo = TRedondeo{};
        PruebaConMensajes::TearDown();
    }

    // Runs statements on the station file and commits them.
    void Estacion(std::initializer_list<const char*> sentencias) { Ejecutar(dm_->IBDtbEstacion, sentencias); }
    void Tienda(std::initializer_list<const char*> sentencias) { Ejecutar(dm_->IBDtbAdmin, sentencias); }

    std::unique_ptr<TDMPrincipal> dm_;

private:
    static void Ejecutar(fb::Database& db, std::initializer_list<const char*> sentencias) {
        fb::Transaction tr(db);
        tr.StartTransaction();
        for (const char* s : sentencias)
            db.ExecuteImmediate(tr, QString::fromUtf8(s));
        tr.Commit();
    }
};

}  // namespace prueba
