// Returns and adjustment notes end to end on a real capture screen of a
// networked till whose store and files go through the loopback server:
// code 32 or 42 picks yesterday's document in its day file, code 12 shows
// the refund split, numbers the note and saves it, the note is stamped at
// the loopback fake provider and printed to a fake printer; then what the
// save left in the station file, yesterday's file and the store.
#include "till/capture/FrmPsEstCaptura.h"

#include "till/capture/VisorBascula.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/TimbradoFE.h"
#include "till/returns/FrmPsEstDevFacturas.h"
#include "till/returns/FrmPsEstDevolucion.h"
#include "till/returns/FrmPsEstDevolucionParcial.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/ImpresionDocumentos.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CierresPrueba.h"
#include "tests/till/core/TimbradoPrueba.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::AprobacionSoap;
using prueba::PeticionRecibida;
using prueba::ProveedorFalso;
using prueba::RespuestaSoap;
using prueba::ResultadoSoap;

const QString kClave = QStringLiteral("clave-notas-67");
const QDate kHoyExtremo(2026, 12, 16);

class NotasExtremo : public prueba::CajaIniciada {
protected:
    void AntesDeIniciar() override {
        QUORVI_REQUIERE_SERVIDOR();
        prueba::ServirInstalacion(carpeta_, kClave);
    }
    void SetUp() override {
        plataforma::FijarReloj(QDateTime(kHoyExtremo, QTime(9, 0)));
        CajaIniciada::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        PrepararCaptura();
        DatosTurno.Codigo = 1;
        PuertoLibre = 1;
        // Returns numbered from 11 and adjustment notes from 4; the store
        // prints online; the document codes active.
        for (const char* sql :
             {"UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = '11', CONSECUTIVO_NOTA_AJUSTE = '4'",
              // Notes print on the POS invoice's layout.
              "UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N', IMPRESION_LINEA = 'S', FORMATO_DEVOLUCION = "
              "FORMATO_IMPRESION, FORMATO_NOTA_CREDITO = FORMATO_IMPRESION",
              "UPDATE FUNCIONXTECLA SET ESTADO = 'A'",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO, REFERENCIA) "
              "VALUES (9001, 1, 1, 'JABON', 'N', 'REF-J')",
              "INSERT INTO USUARIO (CODIGO, NOMBRES, APELLIDOS) VALUES (901, 'LUIS', 'PAZ')",
              "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('7001', 'ANA', 'RIOS')"})
            Estacion(QString::fromLatin1(sql));
        // Credit notes of till 1 stamped as "02" under NCP, adjustment notes
        // as "94" under NAJ.
        prueba::PrepararTimbrado(dm_->ConexionEstacion(), dm_->ConexionXX(),
                                 {QStringLiteral("('DEV1', 1, 1, 4, 1, 'NCP', 2, '02', 0)"),
                                  QStringLiteral("('NAE1', 1, 1, 4, 1, 'NAJ', 2, '94', 0)")});
        QMap<QString, std::vector<RespuestaSoap>> guion{
            {kEspacioNombresFE + QStringLiteral("GeneraCFD"), {AprobacionSoap()}},
            {kEspacioNombresFE + QStringLiteral("RadicaPDF"), {ResultadoSoap("Radicado")}}};
        fake_ = std::make_unique<ProveedorFalso>(carpeta_ + QStringLiteral("/falso"), guion);
        prueba::ApuntarProveedor(dm_->ConexionEstacion(), fake_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
        // Yesterday's file: the station's as it is now, with two stamped
        // documents of its own.
        archivoAyer_ =
            RegRutas.Caja + kHoyExtremo.addDays(-1).toString(QStringLiteral("ddMMyy")) + QStringLiteral(".PJQ");
        ASSERT_TRUE(QFile::copy(plataforma::Ruta({RegRutas.BaseDatos, RegRutas.ArchivoDiario}),
                                plataforma::Ruta({RegRutas.BaseDatos, archivoAyer_})));
        Documento(QStringLiteral("F-8"), QStringLiteral("PF"), 2, QStringLiteral("01"));
        Documento(QStringLiteral("ZP-1"), QStringLiteral("ZP"), 1, QStringLiteral("20"));
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        falsa_ = falsa.get();
        impresora_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
        impresion::InstalarElegirSalida([this](impresion::TSalidaImpresion& salida) {
            ++salidas_;
            salida = impresion::TSalidaImpresion{true, false, 0};
            return true;
        });
        prueba::ResponderConGuion(mensajes_, respuestas_);
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->TerminarPrograma = [this] { ++terminado_; };
        // The cashier may return invoices; the store keeps no stock.
        DatosVenta.DevolverFactura = QStringLiteral("S");
        DatosVenta.ControlExistencia = QStringLiteral("N");
    }
    void TearDown() override {
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        impresion::InstalarElegirSalida({});
        impresora_.reset();
        fake_.reset();
        qunsetenv("QUORVI_CA_FILE");
        CajaIniciada::TearDown();
        qunsetenv("QUORVI_SERVIDOR_LOCAL");
        plataforma::LiberarReloj();
    }

    // A document of yesterday's file sent and approved under prefijo and
    // modulo (a definition of standard estandar): 3 soaps of 300 and 2 of
    // 40 paid in cash, to ANA RIOS, with its CUFE.
    void Documento(const QString& numero, const QString& prefijo, int modulo, const QString& estandar) {
        const QString ayer = kHoyExtremo.addDays(-1).toString(Qt::ISODate);
        QStringList sql{
            QStringLiteral(
                "INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_PREFIJO, "
                "FDO_MODULO, FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('%1', %2, 1, 1, '%1', %2, 0, '%3')")
                .arg(prefijo)
                .arg(modulo)
                .arg(estandar),
            QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                           "VENDEDOR, CLIENTE, TIPO_FACTURA, PREFIJO_FE, MODULO_FE, CLASE_FE, OPERATION_TYPE, "
                           "CUFE_ORIGEN, FECHA_TIMBRADO, TOTAL_NETO, TOTAL_RETEICA, TOTAL_RETEIVA, TOTAL_RETEFUENTE) "
                           "VALUES (1, '%1', '%2', '%2 08:00:00', 1, 1, 1, 901, '7001', 1, '%3', %4, 0, '10', "
                           "'CUFE-%1', '%2 08:00:05', 340, 0, 0, 0)")
                .arg(numero, ayer, prefijo)
                .arg(modulo),
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, ITEM, "
                           "MODALIDAD_PAGO, VALOR) VALUES (1, '%1', 1, 1, 1, 340)")
                .arg(numero)};
        const std::pair<double, double> lineas[] = {{3, 300}, {2, 40}};
        int consecutivo = 0;
        for (const auto& [cantidad, total] : lineas)
            sql << QStringLiteral(
                       "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, "
                       "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_UNITARIO, "
                       "VALOR_TOTAL, VALOR_TOTAL_CAPTURA, VALOR_BASE, VALOR_IVA) VALUES (1, '%1', 1, %2, "
                       "9001, 1, 1, 'JABON', %3, %4, %5, %5, %5, 0)")
                       .arg(numero)
                       .arg(++consecutivo)
                       .arg(cantidad)
                       .arg(total / cantidad)
                       .arg(total);
        for (const QString& s : sql)
            prueba::EjecutarEn(Ayer(), s);
        // Its approved send in yesterday's control log.
        fb::Database db;
        db.Open(Ayer());
        fb::Transaction tr(db);
        tr.StartTransaction();
        TControlDocumento fila;
        fila.Documento = numero;
        fila.Fecha = FechaAPeriodo(kHoyExtremo.addDays(-1));
        fila.Clase = 2;
        fila.Aprobado = 1;
        fila.TipoDocumento = 1;
        fila.Caja = 1;
        fila.FechaDocumento = kHoyExtremo.addDays(-1);
        fila.NumeroFactura = numero;
        fila.TipoFactura = 1;
        InsertarControlDocumento(fila, tr);
        tr.Commit();
    }
    fb::Conexion Ayer() const { return dm_->ConexionArchivoLocal(archivoAyer_); }
    QString EnAyer(const QString& sql) { return prueba::FilasDe(Ayer(), sql).join(u';'); }
    QString EnEstacion(const QString& sql) { return FilasEstacion(sql).join(u';'); }
    QString EnTienda(const QString& sql) { return FilasTienda(sql).join(u';'); }
    datos::TClientDataSet& M() { return pantalla_->Captura().CdsMaestro; }
    // The stored payment rows of a document: means and amount.
    QString Pagos(const QString& numero) {
        return EnEstacion(QStringLiteral("SELECT MODALIDAD_PAGO, CAST(VALOR AS INTEGER) FROM MOVIMIENTO_MODPAGOS WHERE "
                                         "NUMERO_FACTURA = '%1' AND VALOR <> 0 ORDER BY MODALIDAD_PAGO")
                              .arg(numero));
    }

    // Code 32 or 42: the form moved to yesterday, numero picked; the partial
    // dialog, when it shows, returns the quantities given (line by line).
    void Elegir(int codigo, const QString& numero, std::vector<double> parcial = {}) {
        prueba::EnModalDe<TFrmPsEstDevFacturas>([this, numero, parcial](TFrmPsEstDevFacturas* f) {
            f->CambiarFecha(-1);
            datos::TClientDataSet& lista = f->Devolucion.Dia.CdsFacturas;
            if (!lista.Active() || !lista.Locate(QStringLiteral("NUMERO_FACTURA"), {numero})) {
                ADD_FAILURE() << numero.toStdString() << " no está en la lista: " << f->Estado().text().toStdString();
                f->reject();
                return;
            }
            if (!parcial.empty())
                prueba::EnModalDe<TFrmPsEstDevolucionParcial>([parcial](TFrmPsEstDevolucionParcial* d) {
                    datos::TDataSet& ds = *d->Grid()->DataSet();
                    size_t n = 0;
                    for (ds.First(); !ds.Eof() && n < parcial.size(); ds.Next(), ++n) {
                        ds.Edit();
                        ds.FieldByName(QStringLiteral("ADEVOLVER")).SetAsFloat(parcial[n]);
                        ds.Post();
                    }
                    d->findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
                });
            f->ElegirFactura();
            if (f->isVisible())
                f->reject();
        });
        pantalla_->EjecutarFuncion(codigo);
        ASSERT_EQ(pantalla_->Captura().ModoCaptura, 9) << mensajes_.join(u'\n').toStdString();
    }
    // Code 12 with the refund split accepted: each means' amount (DEV_...).
    void Reembolsar(std::vector<std::pair<const char*, double>> medios) {
        prueba::EnModalDe<TFrmPsEstDevolucion>([this, medios](TFrmPsEstDevolucion* d) {
            ++reembolsos_;
            M().Edit();
            for (const auto& [campo, valor] : medios)
                M().FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
            M().Post();
            d->Aceptar();
            if (d->isVisible()) {
                ADD_FAILURE() << "reparto rechazado";
                d->reject();
            }
        });
        pantalla_->EjecutarFuncion(12);
    }
    // The lines' net total of the document on screen, positive.
    double ADevolver() {
        return std::abs(
            pantalla_->Captura().CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble());
    }
    // The document the fake received under documento (its sent XML).
    QString Enviado(const QString& documento) {
        for (const PeticionRecibida& p : fake_->Peticiones())
            if (p.operacion == QLatin1String("GeneraCFD") &&
                p.parametros.value(QStringLiteral("Referencia")) == documento)
                return p.parametros.value(QStringLiteral("Archivo"));
        return {};
    }

    // A window no step expects fails the test instead of waiting for ever.
    prueba::VigiaModal vigia_{[](QDialog* w) {
        if (qobject_cast<TFrmPsEstDevFacturas*>(w) || qobject_cast<TFrmPsEstDevolucionParcial*>(w) ||
            qobject_cast<TFrmPsEstDevolucion*>(w))
            return;
        ADD_FAILURE() << "ventana inesperada " << w->metaObject()->className() << ": "
                      << w->windowTitle().toStdString();
        w->reject();
    }};
    std::unique_ptr<ProveedorFalso> fake_;
    std::unique_ptr<prueba::ImpresoraInstalada> impresora_;
    prueba::ImpresoraFalsa* falsa_ = nullptr;
    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    QString archivoAyer_;
    int salidas_ = 0, reembolsos_ = 0, terminado_ = 0;
};

TEST_F(NotasExtremo, DevolucionParcialDeAyerEnEfectivoYBonos) {
    const QString siguiente = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    // Not the whole invoice: all 3 soaps of the first line, 1 of the second.
    respuestas_ = {mrNo};
    Elegir(32, QStringLiteral("F-8"), {3, 1});
    const double total = ADevolver();
    ASSERT_GT(total, 100);
    Reembolsar({{"DEV_EFECTIVO", total - 100}, {"DEV_BONO", 100}});
    EXPECT_EQ(reembolsos_, 1);
    EXPECT_EQ(terminado_, 0);
    const QString nota = QStringLiteral("DEV-01-00000012");
    EXPECT_EQ(EnEstacion(QStringLiteral("SELECT NUMERO_FACTURA, CUFE_ORIGEN, CODE_REASON_CN, OPERATION_TYPE, "
                                        "CHAR_LENGTH(CUDE) FROM MOVIMIENTOM WHERE NUMERO_FACTURA STARTING WITH 'DEV'")),
              QStringLiteral("%1|CUFE-F-8|1|20|96").arg(nota))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Pagos(nota), QStringLiteral("1|%1;5|-100").arg(-qint64(total - 100)));
    // Yesterday's invoice keeps the partial marks.
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT DOC_RELACION FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'F-8'")),
              QStringLiteral("DEV-PARCIAL"));
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT DEP_NUMERO_DEVOLUCION, DEP_NUMERO_FACTURA, DEP_CONSECUTIVO, "
                                    "CAST(DEP_CANTIDAD AS INTEGER) FROM DEV_PARCIAL ORDER BY DEP_CONSECUTIVO")),
              QStringLiteral("%1|F-8|1|3;%1|F-8|2|1").arg(nota));
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT CONSECUTIVO, COALESCE(DEV_PARCIAL, '-') FROM MOVIMIENTOD WHERE "
                                    "NUMERO_FACTURA = 'F-8' ORDER BY CONSECUTIVO")),
              QStringLiteral("1|S;2|-"));
    // Stamped once as a credit note, "02".
    EXPECT_EQ(fake_->Aprobaciones(QStringLiteral("NCP12")), 1);
    EXPECT_TRUE(Enviado(QStringLiteral("NCP12")).contains(QStringLiteral("TipoDeComprobante=\"02\"")))
        << Enviado(QStringLiteral("NCP12")).toStdString();
    // The note printed as an electronic document (the printer chosen for
    // its PDF), then the voucher slip of the part refunded in vouchers; the
    // only box was the question.
    EXPECT_EQ(falsa_->trabajos.size(), 2);
    EXPECT_EQ(salidas_, 1);
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Confirmación | ¿Va a realizar la devolución completa de la factura?")});
    // The next document: a sale with the number the screen had before (it
    // used to show, and could save, the returned invoice's number).
    EXPECT_EQ(M().FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 0);
    EXPECT_EQ(M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), siguiente);
    EXPECT_NE(pantalla_->Captura().ModoCaptura, 9);
}

TEST_F(NotasExtremo, DevolucionCompletaDeFacturaACreditoCierraSuCartera) {
    // F-8 sold on credit: 100 down, two instalments of 120, one paid (70 of
    // capital); the payment's receipt RC1.
    Tienda(
        QStringLiteral("INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_IDENTIDAD, "
                       "CAM_VR_TOTAL_FACTURA, CAM_VR_CUOTA_INICIAL, CAM_VR_TOTAL_INT) VALUES (1, 'F-8', '7001', 340, "
                       "100, 0)"));
    for (int cuota : {1, 2})
        Tienda(QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                              "CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-8', '7001', %1, 120, 'P')")
                   .arg(cuota));
    Tienda(
        QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                       "CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO, CAP_VR_PAGADO_MORA, "
                       "CAP_ESTADO) VALUES ('RC1', 1, 'F-8', '7001', 1, 70, 70, 0, 'P')"));
    // The credit question: Yes.
    respuestas_ = {mrYes};
    Elegir(32, QStringLiteral("F-8"));
    EXPECT_EQ(M().FieldByName(QStringLiteral("DEV_CARTERA")).AsInteger(), 2);
    const double total = ADevolver();
    // What was paid, 170, goes back in cash; the rest against the credit.
    Reembolsar({{"DEV_EFECTIVO", 170}});
    const QString nota = QStringLiteral("DEV-01-00000012");
    EXPECT_EQ(Pagos(nota), QStringLiteral("1|-170;6|%1").arg(-qint64(total - 170)))
        << mensajes_.join(u'\n').toStdString();
    // A complete return: yesterday's invoice names the note.
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT DOC_RELACION FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'F-8'")), nota);
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT COUNT(*) FROM DEV_PARCIAL")), QStringLiteral("0"));
    // The credit closed in the store: the plan and the receipt cancelled,
    // the note's two receipts.
    EXPECT_EQ(EnTienda(QStringLiteral("SELECT DISTINCT CAD_ESTADO FROM CARTERAD WHERE CAD_NUMERO_FACTURA = 'F-8'")),
              QStringLiteral("A"));
    EXPECT_EQ(EnTienda(QStringLiteral("SELECT CAP_NUMERO_RECIBO, CAP_CUOTA, CAST(CAP_VR_PAGADO_CUOTA AS INTEGER), "
                                      "CAST(CAP_VR_TOTAL_PAGADO AS INTEGER), CAP_ESTADO FROM CARTERAP WHERE "
                                      "CAP_NUMERO_FACTURA = 'F-8' ORDER BY CAP_NUMERO_RECIBO, CAP_CUOTA")),
              QStringLiteral("%1|-1|170|170|A;%1|0|340|%2|A;RC1|1|70|70|A").arg(nota).arg(qint64(total - 170)));
    // Without stock control, the refund of the payments in the store's
    // payment rows.
    EXPECT_EQ(EnTienda(QStringLiteral("SELECT MODALIDAD_PAGO, TITULAR FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA "
                                      "= '%1'")
                           .arg(nota)),
              QStringLiteral("1|Devolucion Abonos Cartera"));
    EXPECT_EQ(fake_->Aprobaciones(QStringLiteral("NCP12")), 1);
}

TEST_F(NotasExtremo, NotaDeAjusteDeAyerSeTimbraComo94) {
    respuestas_ = {mrYes};
    Elegir(42, QStringLiteral("ZP-1"));
    EXPECT_EQ(M().FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 2);
    Reembolsar({{"DEV_EFECTIVO", ADevolver()}});
    const QString nota = QStringLiteral("NAE-01-00000005");
    EXPECT_EQ(EnEstacion(QStringLiteral("SELECT NUMERO_FACTURA, CUFE_ORIGEN, CHAR_LENGTH(CUDE) FROM MOVIMIENTOM WHERE "
                                        "NUMERO_FACTURA STARTING WITH 'NAE'")),
              QStringLiteral("%1|CUFE-ZP-1|96").arg(nota))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(EnAyer(QStringLiteral("SELECT DOC_RELACION FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'ZP-1'")), nota);
    EXPECT_EQ(fake_->Aprobaciones(QStringLiteral("NAJ5")), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(Enviado(QStringLiteral("NAJ5")).contains(QStringLiteral("TipoDeComprobante=\"94\"")))
        << Enviado(QStringLiteral("NAJ5")).toStdString();
}

}  // namespace
