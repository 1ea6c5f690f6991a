#pragma once
// The save's fixture: a started networked till whose store controls its
// stock (embedded engine), the till's counter at 41, the till's records of
// the test (registros_: counter numbering, till 1, cashier 2, shift 1), an
// open sale header (number 41, POS invoice, till 1, shift 1, cashier 2,
// customer "123-4"), a save over them whose print is recorded, and helpers
// for lines, payments and the rows of a document in either database.
#include "till/capture/CopiaCaptura.h"
#include "till/core/ConjuntosVenta.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/EscritorDocumento.h"
#include "till/tender/GrabacionDocumento.h"

#include "tests/till/core/ArticulosPrueba.h"
#include "tests/till/core/ContextoPrueba.h"

#include <QDir>

namespace prueba {

class Grabacion : public CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure())
            return;
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41', PRUEBAS_FE = 'N', PRUEBAS_FEE = 'N'"));
        Tienda(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41' WHERE CODIGO = 1"));
        Tienda(
            QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '12345', CONTROL_EXISTENCIA = 'S', "
                           "PREFIJO_NOTADEBITO_FE = 'ND', CONSECUTIVO_NOTADEBITO_FE = 7 WHERE CODIGO = 1"));
        Estacion(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '12345', CONSECUTIVO_NOTADEBITO_FE = 7"));
        registros_.Preparar(u'C');
        NuevaGrabacion();
        Encabezado(QStringLiteral("41"), 1);
    }
    // The save over this till's records, its print recorded, its notices
    // in the boxes the screen shows them in.
    void NuevaGrabacion() {
        grabacion_ = std::make_unique<TGrabacionDocumento>(captura_, registros_.Contexto(*dm_));
        grabacion_->Avisos.Imprimir = [this](QChar clase, int, bool) {
            impresos_ << clase;
            return imprimir_;
        };
        grabacion_->Avisos.AvisoConsecutivo = [this](const QString& t) { aviso_ = t; };
        grabacion_->Avisos.Avisar = MostrarAviso;
    }
    // The save as the capture screen runs it: what it ends with is told.
    TResultadoGrabacion Grabar(QChar clase) {
        TResultadoGrabacion resultado = grabacion_->Grabar(clase);
        AvisarResultado(resultado);
        return resultado;
    }
    void TearDown() override {
        grabacion_.reset();
        CajaConArticulos::TearDown();
    }

    void Encabezado(const QString& numero, int tipoFactura) {
        datos::TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
        m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(tipoFactura);
        m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(1);
        m.FieldByName(QStringLiteral("TURNO")).SetAsInteger(1);
        m.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(2);
        m.FieldByName(QStringLiteral("FECHA")).SetAsDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
        m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("123-4"));
        m.Post();
    }
    // A line before the entry line: code, quantity, gross amount.
    void Linea(int codigo, double cantidad, double bruto, const QString& texto, int clase = 1, double puntos = 0,
               double tarifa = 19) {
        datos::TClientDataSet& d = captura_.CdsDetalle;
        d.Last();
        d.Insert();
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(++captura_.UltimoConsecutivoLinea);
        d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(clase);
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(codigo);
        d.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(codigo ? 1 : 0);
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(texto);
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.FieldByName(QStringLiteral("VR_BRUTO")).SetAsFloat(bruto);
        d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(bruto);
        d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(bruto / (1 + tarifa / 100));
        d.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(bruto - bruto / (1 + tarifa / 100));
        d.FieldByName(QStringLiteral("TF_IVA")).SetAsFloat(tarifa);
        d.FieldByName(QStringLiteral("EXENCION_IVA")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("VOVIRI_COMPRA")).SetAsFloat(puntos);
        d.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CLASIFICACION")).SetAsString(QStringLiteral("01"));
        d.Post();
    }
    // The till stopped and started again on dia at 09:00, as a new day's
    // start makes its station file from the template with the catalog.
    void Reiniciar(const QDate& dia) {
        grabacion_.reset();
        dm_.reset();
        plataforma::FijarReloj(QDateTime(dia, QTime(9, 0)));
        IniciarDatos();
        // The settings of the new start (the day's station file).
        registros_.Rutas = RegRutas;
        NuevaGrabacion();
    }
    void Base(double tarifa, double base, double valor) { captura_.CdsBases.AppendRecord({tarifa, base, valor}); }
    // The sale of 43200 paid with 50000 in cash.
    void VentaSencilla() {
        Linea(10, 2, 5000, QStringLiteral("ARROZ"));
        Linea(11, 1, 38200, QStringLiteral("BOLSA"), 1, 0, 0);
        Pago(43200, 50000);
    }
    void Pago(double neto, double efectivo, double tarjeta = 0) {
        datos::TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(neto);
        m.FieldByName(QStringLiteral("TOTAL_BRUTO")).SetAsFloat(neto);
        m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(efectivo);
        m.FieldByName(QStringLiteral("MODALIDAD3")).SetAsFloat(tarjeta);
        m.Post();
    }
    QString Uno(const QString& sql, bool tienda = false) {
        const QStringList f = tienda ? FilasTienda(sql) : FilasEstacion(sql);
        return f.isEmpty() ? QStringLiteral("<ninguna>") : f.join(u'\n');
    }
    int Cuenta(const QString& tabla, const QString& numero, bool tienda) {
        return Uno(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUMERO_FACTURA = '%2'").arg(tabla, numero), tienda)
            .toInt();
    }
    // Rows of the document in the sale tables of one database.
    int FilasDocumento(const QString& numero, bool tienda) {
        int n = 0;
        for (const char* t : {"MOVIMIENTOM", "MOVIMIENTOD", "MOVIMIENTO_MODPAGOS", "MOVIMIENTO_BASES", "RESUMEND"})
            n += Cuenta(QString::fromLatin1(t), numero, tienda);
        return n;
    }

    RegistrosCaja registros_;
    std::unique_ptr<TGrabacionDocumento> grabacion_;
    QList<QChar> impresos_;
    bool imprimir_ = true;
    QString aviso_;
};

}  // namespace prueba
