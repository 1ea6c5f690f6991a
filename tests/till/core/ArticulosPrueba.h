#pragma once
// A started networked till whose station file and store hold a small
// catalogue: products 10 normal with stock rows, 11 without barcode, 12
// weighable, 13 with stock 0, 14 without e-invoicing unit, 20 a kit of 10
// (x2) and 13 (x1), 30 not sellable; services 1 (barcode 9901) and 2
// (9902); the clock at mid-March; an open sale header in captura_.
#include "till/capture/EntradaLinea.h"
#include "till/core/CapturaVenta.h"

#include "platform/Reloj.h"
#include "tests/till/core/CajaPrueba.h"

#include <array>

namespace prueba {

// A line typed as the capture grid types it: the barcode resolved, the
// product filled in and computed, posted; then the next empty line. Its
// number.
inline int LineaTecleada(TEntradaLinea& e, TCapturaVenta& c, const char* barras) {
    datos::TClientDataSet& d = c.CdsDetalle;
    d.Last();
    EXPECT_EQ(e.Resolver(QString::fromLatin1(barras)), TEntradaLinea::TResultado::Producto) << barras;
    EXPECT_TRUE(e.LlenarLineaProducto()) << barras;
    e.RecalcularLinea();
    const int consecutivo = d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    d.Post();
    c.AgregarLineaVacia();
    return consecutivo;
}
// The capture line of that number, in edit state.
inline void IrALinea(TCapturaVenta& c, int consecutivo) {
    ASSERT_TRUE(c.CdsDetalle.Locate(QStringLiteral("CONSECUTIVO"), {consecutivo}));
    c.CdsDetalle.Edit();
}

class CajaConArticulos : public CajaIniciada {
protected:
    void SetUp() override {
        // Mid-March: the stock rows' April movements lie after the document.
        plataforma::FijarReloj(QDateTime(QDate(QDate::currentDate().year(), 3, 15), QTime(9, 0)));
        CajaIniciada::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Products: 10 normal with stock, 11 without barcode, 12 weighable,
        // 13 with stock 0, 14 without e-invoicing unit, 20 a kit of 10 (x2)
        // and 13 (x1), 30 not sellable.
        const char* producto =
            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, REFERENCIA, TIPO, "
            "PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, CODE_UNIT, PRODUCT_TYPE, CODE_UNSPSC) VALUES ";
        for (const char* valores :
             {"(10, 1, 'ARROZ', '01', '7701', 'REF-10', 'N', 'N', 2500, 19, 'S', '94', '001', '5010')",
              "(11, 1, 'BOLSA', '01', NULL, 'REF-11', 'N', 'N', 100, 0, 'S', '94', '001', '5011')",
              "(12, 1, 'CARNE', '01', '7702', 'REF-12', 'N', 'S', 18000, 0, 'S', '94', '001', '5012')",
              "(13, 1, 'DULCE', '01', '7703', 'REF-13', 'N', 'N', 500, 19, 'S', '94', '001', '5013')",
              "(14, 1, 'ESPONJA', '01', '77045', 'REF-14', 'N', 'N', 900, 19, 'S', NULL, '001', '5014')",
              "(20, 1, 'CANASTA', '01', '7720', 'KIT-20', 'K', 'N', 0, 19, 'S', '94', '999', NULL)",
              "(30, 1, 'INTERNO', '01', '7730', 'REF-30', 'N', 'N', 1, 19, 'N', '94', '001', '1')"})
            sql_ << QString::fromLatin1(producto) + QString::fromLatin1(valores);
        sql_ << QStringLiteral(
                    "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, "
                    "CLASE, CANTIDAD, VALOR) VALUES (20, 1, 10, 1, 1, 2, 2400)")
             << QStringLiteral(
                    "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, "
                    "CLASE, CANTIDAD, VALOR) VALUES (20, 1, 13, 1, 1, 1, 450.5)")
             << QStringLiteral(
                    "INSERT INTO SERVICIO (CODIGO, NOMBRE, CODIGO_BARRAS, PRECIO_UNITARIO, TARIFA_IVA, "
                    "CODE_UNIT, PRODUCT_TYPE, CODE_UNSPSC) VALUES (1, 'MONTAJE', '9901', 5000, 19, '94', "
                    "'001', '7201')")
             << QStringLiteral(
                    "INSERT INTO SERVICIO (CODIGO, NOMBRE, CODIGO_BARRAS, PRECIO_UNITARIO, TARIFA_IVA) "
                    "VALUES (2, 'ASESORIA', '9902', 8000, 19)");
        Preparar();
        // The products also in the store, whose stock rows refer to them
        // (its classification codes follow a structure of levels).
        if (FilasTienda(QStringLiteral("SELECT NIVEL FROM ESTRUCTURA_CLASIFICACION")).isEmpty())
            Tienda(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        for (const QString& s : sql_) {
            Estacion(s);
            if (s.contains(QLatin1String("PRODUCTO")) || s.contains(QLatin1String("CLASIFICACION")))
                Tienda(s);
        }
        captura_.Crear();
        captura_.AgregarEncabezado();
        DatosVenta = TDatosVenta{};
        DatosVenta.ControlExistencia = QStringLiteral("S");
    }
    void TearDown() override {
        plataforma::LiberarReloj();
        CajaIniciada::TearDown();
    }
    virtual void Preparar() {
        if (!FilasEstacion(QStringLiteral("SELECT CODIGO FROM CLASIFICACION WHERE CODIGO = '01'")).isEmpty() ||
            !FilasTienda(QStringLiteral("SELECT CODIGO FROM CLASIFICACION WHERE CODIGO = '01'")).isEmpty())
            return;
        sql_.prepend(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL, NOM_CAR1) VALUES ('01', "
                           "'VARIOS', 1, 'COLOR')"));
    }
    // Stock rows of the store for this year: SALDO_INICIAL, then ENTRADAS1..3
    // and SALIDAS1..3.
    void Saldo(int codigo, double inicial, std::array<double, 3> entradas, std::array<double, 3> salidas,
               int anio = 0) {
        Tienda(QStringLiteral("DELETE FROM SALDOS_INVENTARIO WHERE CODIGO = %1").arg(codigo));
        Tienda(QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO, SALDO_INICIAL, ENTRADAS1, "
                              "ENTRADAS2, ENTRADAS3, ENTRADAS4, SALIDAS1, SALIDAS2, SALIDAS3, SALIDAS4) VALUES (%1, 1, "
                              "%2, %3, %4, %5, %6, 1000, %7, %8, %9, 1)")
                   .arg(codigo)
                   .arg(anio ? anio : plataforma::Hoy().year())
                   .arg(inicial)
                   .arg(entradas[0])
                   .arg(entradas[1])
                   .arg(entradas[2])
                   .arg(salidas[0])
                   .arg(salidas[1])
                   .arg(salidas[2]));
    }

    QStringList sql_;
    TCapturaVenta captura_;
};

}  // namespace prueba
