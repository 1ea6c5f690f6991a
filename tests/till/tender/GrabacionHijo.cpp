// A till saving generated sales in a process of its own, for the test that
// kills it: starts the till's data module from the install the parent set
// up (its registry store and server in the environment), takes up the
// crash-safe copy of its cashier as the capture screen does, then saves
// the sales one after the other, each written to its copy first. Writes on
// standard output, one line each:
//   DESCARTADA <number>  a copy whose document was already stored, dropped
//   RECUPERADA <number>  a copy of a document not stored, saved now
//   GUARDADA <number>    a sale stored
//   AVISO <text>         the notice of a number another till took
//   REENVIADA <number>   a stored electronic invoice left unapproved, sent again
//   quorvi_grabacion_hijo COPY_FOLDER SALES LINES SEED [CATALOGO|TIMBRADO]
// With CATALOGO the till first copies the store's catalog into its station
// file (as its login does) and shows each sale under the number the store's
// counter holds, as the tender would. With TIMBRADO every sale is a credit
// sale of two instalments, stamped after its commit (the save's document
// steps), and the invoices a kill left unapproved are sent again first.
// The store's CONTROL_EXISTENCIA decides whether each sale is copied to the
// store at its save; the clock is QUORVI_RELOJ's when the parent sets it.
// Exit status 0 when every save succeeded, 1 when one failed, 2 when the
// data module did not start.
#include "common/UtilidadesBaseDatos.h"
#include "platform/Mensajes.h"
#include "platform/Senales.h"
#include "till/capture/CopiaCaptura.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/GrabacionDocumento.h"
#include "till/transfer/TablasTransferencia.h"

#include "tests/till/core/VentasGeneradas.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void Linea(const char* que, const QString& numero) {
    std::printf("%s %s\n", que, numero.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    plataforma::InstalarTerminacion();
    QCoreApplication app(argc, argv);
    plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
        std::fprintf(stderr, "%s\n", m.texto.toUtf8().constData());
        return m.resultados.value(m.porDefecto);
    });
    if (argc < 5)
        return 2;
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(carpeta);
    const int ventas = std::atoi(argv[2]);
    const int lineas = std::atoi(argv[3]);
    QRandomGenerator azar(quint32(std::atoi(argv[4])));
    TDMPrincipal dm;
    if (!dm.Iniciado())
        return 2;
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    const bool catalogo = argc > 5 && qstrcmp(argv[5], "CATALOGO") == 0;
    const bool timbrado = argc > 5 && qstrcmp(argv[5], "TIMBRADO") == 0;
    if (catalogo)
        BorrarTablasTransferencia(dm.IBDtbEstacion, 1);
    if (catalogo)
        for (const QString& tabla : TablasCatalogo())
            CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, tabla,
                           tabla == QLatin1String("ALMACEN") ? QStringLiteral("CODIGO = 1")
                           : tabla == QLatin1String("CAJA")
                               ? QStringLiteral("CODIGO = ") + QString::number(RegRutas.Caja.toInt())
                               : QString());
    prueba::RegistrosCaja registros;
    registros.Preparar(u'A');
    // The store's own stock control: with "N" the sale stays in the station
    // file until the shift closing copies it.
    registros.Venta.ControlExistencia =
        registros.Almacen.Si(QStringLiteral("CONTROL_EXISTENCIA")) ? QStringLiteral("S") : QStringLiteral("N");
    constexpr qint32 kCajero = 2;

    TCapturaVenta captura;
    captura.Crear();
    captura.AgregarEncabezado();
    TGrabacionDocumento grabacion(captura, registros.Contexto(dm));
    TDocumentoElectronico documento(captura, grabacion.Contexto());
    if (timbrado) {
        InstalarPasosDocumento(grabacion, documento);
        // Unapproved invoices first, as the unsent-documents screen sends them.
        QStringList pendientes;
        {
            fb::Transaction tr(dm.IBDtbEstacion, fb::Transaction::Modo::SoloLectura);
            fb::Query q(dm.IBDtbEstacion, tr,
                        QStringLiteral("SELECT FCD_DOCUMENTO FROM FEL_CONTROL_DOCS WHERE FCD_APROBADO = 0 ORDER BY 1"));
            q.ExecQuery();
            for (; !q.Eof(); q.Next())
                pendientes << q.FieldAt(0).AsString();
        }
        for (const QString& numero : pendientes) {
            captura.NuevoDocumento(registros.Venta);
            datos::TClientDataSet& m = captura.CdsMaestro;
            m.Edit();
            m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
            m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
            m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(1);
            m.FieldByName(QStringLiteral("FECHA")).SetAsDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
            m.Post();
            ConfigurarDocumentoElectronico(grabacion.Contexto(), captura, u'S');
            TimbrarFacturaGuardada(grabacion.Contexto(), captura, documento, MostrarAviso);
            Linea("REENVIADA", numero);
        }
    }
    grabacion.GuardarCopia = [&] { GuardarTemporal(captura, carpeta, kCajero); };
    grabacion.Avisos.AvisoConsecutivo = [](const QString& texto) { Linea("AVISO", texto); };
    grabacion.Avisos.Avisar = MostrarAviso;
    const auto guardar = [&] {
        if (!grabacion.Grabar(u'S')) {
            std::fprintf(stderr, "%s\n", grabacion.Error().toUtf8().constData());
            return false;
        }
        Linea("GUARDADA", grabacion.NumeroFinal());
        BorrarTemporal(carpeta, kCajero);
        return true;
    };
    if (RecuperarTemporal(captura, carpeta, kCajero) == TRecuperacion::Recuperada) {
        const QString numero = captura.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        if (CopiaYaGuardada(grabacion.Contexto(), captura)) {
            Linea("DESCARTADA", numero);
            BorrarTemporal(carpeta, kCajero);
        } else {
            Linea("RECUPERADA", numero);
            if (!guardar())
                return 1;
        }
    }
    for (int i = 0; i < ventas; ++i) {
        QString mostrado = QStringLiteral("M%1").arg(azar.bounded(1000000));
        if (catalogo) {
            fb::Transaction tr(dm.IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
            fb::Query q(dm.IBDtbAdmin, tr, QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM ALMACEN WHERE CODIGO = 1"));
            q.ExecQuery();
            mostrado = q.FieldAt(0).AsString();
        }
        prueba::GenerarVenta(captura, registros.Venta, mostrado, lineas, azar);
        if (timbrado)
            prueba::HacerVentaACredito(captura, grabacion, 2);
        GuardarTemporal(captura, carpeta, kCajero);
        if (!guardar())
            return 1;
    }
    return 0;
}
