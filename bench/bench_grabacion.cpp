// The save of a sale against the bare inserts of its rows: a networked till
// whose station file and store database are both on the loopback server
// (QUORVI_TEST_SERVIDOR "host/port", ISC_PASSWORD of SYSDBA), the store
// controlling its stock. SALES generated sales of 10 lines and 2 payments
// are saved with TGrabacionDocumento (station rows, day summary, the copy
// into the store with its stock triggers, counters, one two-phase commit a
// sale); then the same rows, read back, are inserted bare into the same two
// databases under other numbers, one transaction over both a sale, through
// prepared statements. Prints both times and their ratio (goal: at most 4).
//   bench_grabacion [SALES]
#include "common/ClavesRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/till/core/VentasGeneradas.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/GrabacionDocumento.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/TablasTransferencia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QString kClave = QStringLiteral("clave-bench-grabacion");

struct Tabla {
    QString nombre;
    bool tienda;
    QStringList columnas;
    std::unique_ptr<fb::Query> insercion;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR")) {
        std::fprintf(stderr, "uso: QUORVI_TEST_SERVIDOR=host/puerto bench_grabacion [VENTAS]\n");
        return 2;
    }
    const int ventas = argc > 1 ? std::atoi(argv[1]) : 2000;
    plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
        std::fprintf(stderr, "%s | %s\n", qPrintable(m.titulo), qPrintable(m.texto));
        return m.resultados.value(m.porDefecto);
    });
    QTemporaryDir carpeta;
    prueba::CopiarInstalacion(carpeta.path());
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
    {
        fb::Database db;
        db.Create(basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"),
                                            carpeta.filePath(QStringLiteral("cuentas.fdb")), QStringLiteral("SYSDBA"),
                                            qEnvironmentVariable("ISC_PASSWORD")));
        db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(kClave));
        db.Drop();
    }
    {
        plataforma::Registro r;
        if (!r.AbrirClave(kClaveRegistroCajas, true)) {
            std::fprintf(stderr, "no se pudo abrir la clave del registro de la caja\n");
            return 1;
        }
        r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    }
    qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
    TDMPrincipal dm;
    if (!dm.Iniciado())
        return 2;
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    for (const QString& tabla : TablasCatalogo())
        CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, tabla,
                       tabla == QLatin1String("ALMACEN") || tabla == QLatin1String("CAJA")
                           ? QStringLiteral("CODIGO = 1")
                           : QString());
    {
        fb::Transaction tr(dm.IBDtbAdmin);
        tr.StartTransaction();
        for (const char* sql :
             {"UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '1', CONTROL_EXISTENCIA = 'S'",
              "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)",
              "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA) "
              "VALUES (10, 1, 'ARROZ', '01', 'N', 2500, 19)",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA) "
              "VALUES (13, 1, 'DULCE', '01', 'N', 500, 19)"}) {
            try {
                dm.IBDtbAdmin.ExecuteImmediate(tr, QString::fromLatin1(sql));
            } catch (const fb::Error&) {
                // Already in the shared store.
            }
        }
        tr.Commit();
    }
    prueba::PrepararCajaVentas(u'A');

    TCapturaVenta captura;
    captura.Crear();
    captura.AgregarEncabezado();
    TGrabacionDocumento grabacion(captura);
    QRandomGenerator azar(45);

    std::vector<Tabla> tablas;
    for (bool tienda : {false, true})
        for (const QString& t : TablasVenta()) {
            Tabla tabla{t, tienda, {}, nullptr};
            for (const TColumnaTransferencia& c : ColumnasTransferenciaVenta(t))
                tabla.columnas << c.nombre;
            if (tienda && t == QLatin1String("RESUMEND"))
                tabla.columnas << QStringLiteral("DOCUMENTO");
            tablas.push_back(std::move(tabla));
        }
    fb::Transaction lectura(dm.IBDtbEstacion, dm.IBDtbAdmin);
    fb::Transaction tr(dm.IBDtbEstacion, dm.IBDtbAdmin);
    for (Tabla& t : tablas) {
        QStringList valores;
        for (const QString& c : t.columnas)
            valores << u':' + c;
        t.insercion = std::make_unique<fb::Query>(
            t.tienda ? dm.IBDtbAdmin : dm.IBDtbEstacion, tr,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(t.nombre, t.columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    }
    // The two in turn, so that both meet tables of the same size.
    qint64 msGuardar = 0, msDesnudo = 0;
    QElapsedTimer reloj;
    for (int i = 0; i < ventas; ++i) {
        prueba::GenerarVenta(captura, QStringLiteral("0"), 10, azar);
        reloj.start();
        if (!grabacion.Grabar(u'S')) {
            std::fprintf(stderr, "venta %d: %s\n", i, qPrintable(grabacion.Error()));
            return 1;
        }
        msGuardar += reloj.elapsed();
        const QString n = grabacion.NumeroFinal();
        // Its rows, read back from both databases.
        std::vector<std::vector<QVariantList>> porTabla;
        lectura.StartTransaction();
        for (const Tabla& t : tablas) {
            fb::Query q(t.tienda ? dm.IBDtbAdmin : dm.IBDtbEstacion, lectura,
                        QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_FACTURA = :N")
                            .arg(t.columnas.join(QStringLiteral(", ")), t.nombre));
            q.ParamByName(QStringLiteral("N")).SetString(n);
            q.ExecQuery();
            porTabla.push_back(q.Filas());
        }
        lectura.Commit();
        reloj.start();
        tr.StartTransaction();
        for (size_t k = 0; k < tablas.size(); ++k) {
            Tabla& t = tablas[k];
            for (const QVariantList& fila : porTabla[k]) {
                for (qsizetype c = 0; c < t.columnas.size(); ++c)
                    t.insercion->ParamByName(t.columnas[c]) =
                        t.columnas[c] == QLatin1String("NUMERO_FACTURA") ? QVariant(u'B' + n) : fila[c];
                t.insercion->ExecQuery();
            }
        }
        tr.Commit();
        msDesnudo += reloj.elapsed();
    }
    const double guardar = msGuardar / 1000.0, desnudo = msDesnudo / 1000.0;
    std::printf("%d ventas de 10 líneas y 2 pagos\n", ventas);
    std::printf("TGrabacionDocumento  %8.2f s  %7.1f ventas/s\n", guardar, ventas / guardar);
    std::printf("inserciones desnudas %8.2f s  %7.1f ventas/s\n", desnudo, ventas / desnudo);
    std::printf("grabación / desnudo  %8.2f (meta: a lo sumo 4)\n", guardar / desnudo);
    return 0;
}
